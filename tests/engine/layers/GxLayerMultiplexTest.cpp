// The multiplex layer: one of its layers shown as its child at a time, switching with cleanup,
// and the list that keeps (or, on request, lets go of) the layers that are not shown.
#include <string>
#include <vector>

#include "engine/actions/GxDelayTime.h"
#include "engine/base/GxArray.h"
#include "engine/scene/GxLayerMultiplex.h"
#include "tests/engine/scene/SceneTestFixture.h"

namespace {

using g2d::GxLayer;
using g2d::GxLayerMultiplex;

using LoggedLayer = vytest::Recording<GxLayer>;

// Each test gets three layers named a, b and c, logging into the fixture's log, and holds one
// reference to each from new until TearDown.
class LayerMultiplexTest : public scenetest::SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        for (const char* name : {"a", "b", "c"}) {
            layers.push_back(new LoggedLayer(&log, name));
            layers.back()->init();
        }
    }
    void TearDown() override
    {
        // Gives back the reference from new. After switchToAndReleaseMe this is the last hold on a
        // slot's layer, because the multiplex holds none by then.
        for (GxLayer* l : layers)
            l->release();
        SceneTest::TearDown();
    }
    static bool shows(GxLayerMultiplex* m, GxLayer* l)
    {
        // Counts as shown only when both sides agree: the multiplex lists l among its children and
        // l names the multiplex as its parent. A multiplex with no child array yet counts as
        // showing nothing.
        return m->getChildren() && m->getChildren()->containsObject(l) && l->getParent() == m;
    }

    std::vector<GxLayer*> layers;
};

TEST_F(LayerMultiplexTest, ShowsOneLayerAndKeepsAllInItsList)
{
    struct Case {
        const char* what;
        // Each maker builds from the same three fixture layers. Every case must end with layer a
        // shown and a, b, c in the list in that order.
        GxLayerMultiplex* (*make)(const std::vector<GxLayer*>&);
    };
    const Case cases[] = {
        {"createWithLayers",
         [](const std::vector<GxLayer*>& l) { return GxLayerMultiplex::createWithLayers(l[0], l[1], l[2], nullptr); }},
        {"createWithArray",
         [](const std::vector<GxLayer*>& l) {
             // createWithObjects takes a null-terminated list, just as createWithLayers does.
             return GxLayerMultiplex::createWithArray(g2d::GxArray::createWithObjects(l[0], l[1], l[2], nullptr));
         }},
        {"createWithLayer and addLayer",
         [](const std::vector<GxLayer*>& l) {
             // createWithLayer shows only a. addLayer appends b and c to the list without making
             // them children.
             GxLayerMultiplex* m = GxLayerMultiplex::createWithLayer(l[0]);
             m->addLayer(l[1]);
             m->addLayer(l[2]);
             return m;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GxLayerMultiplex* multiplex = c.make(layers);
        ASSERT_NE(multiplex, nullptr);
        // onEnter makes the shown child run, so the isRunning checks below can tell the
        // switched-in layer from the switched-out one.
        multiplex->onEnter();
        EXPECT_EQ(multiplex->getChildrenCount(), 1u);
        EXPECT_TRUE(shows(multiplex, layers[0]));
        ASSERT_EQ(multiplex->getLayers()->count(), 3u);

        // The shown layer leaves with cleanup: its actions stop.
        layers[0]->runAction(g2d::GxDelayTime::create(10.0f));
        // A 10 s delay cannot finish here, so a count of 0 after switchTo can only come from the
        // cleanup on removal.
        ASSERT_EQ(layers[0]->numberOfRunningActions(), 1u);
        // Jumping from 0 to 2 skips 1. The list keeps every entry in its place, and only the shown
        // child changes.
        multiplex->switchTo(2);
        EXPECT_EQ(multiplex->getChildrenCount(), 1u);
        EXPECT_TRUE(shows(multiplex, layers[2]));
        EXPECT_FALSE(shows(multiplex, layers[0]));
        EXPECT_EQ(layers[0]->getParent(), nullptr);
        EXPECT_EQ(layers[0]->numberOfRunningActions(), 0u);
        EXPECT_TRUE(layers[2]->isRunning());
        EXPECT_FALSE(layers[0]->isRunning());
        EXPECT_EQ(multiplex->getEnabledLayer(), 2u);
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(multiplex->getLayers()->objectAtIndex(i), layers[i]);
        // Stops the multiplex before the next case reuses the same three layers.
        multiplex->onExit();
        drain();
    }
}

TEST_F(LayerMultiplexTest, SwitchToAndReleaseMeEmptiesTheSlot)
{
    GxLayerMultiplex* multiplex = GxLayerMultiplex::createWithLayers(layers[0], layers[1], nullptr);
    // The extra retain lets the multiplex outlive drain, so retain counts can be read before and
    // after. The release at the end gives it back.
    multiplex->retain();
    drain();
    // Holds the test's reference plus one each from the children and the list. For example, 3
    // before would leave 1 after.
    const unsigned int before = layers[0]->retainCount();
    multiplex->switchToAndReleaseMe(1);
    drain();
    EXPECT_TRUE(shows(multiplex, layers[1]));
    // Neither the children nor the list hold the first layer any more.
    EXPECT_EQ(layers[0]->retainCount(), before - 2);
    ASSERT_EQ(multiplex->getLayers()->count(), 2u);
    // The slot is emptied rather than removed: the count stays 2 and index 1 still holds b, so
    // later indices do not shift.
    EXPECT_EQ(multiplex->getLayers()->objectAtIndex(0), nullptr);
    // The emptied slot is skipped when the list goes.
    multiplex->release();
    // b survives on the fixture's reference alone. A count of 1 shows that both the children and
    // the list let go of it.
    EXPECT_EQ(log.count("b.destroyed"), 0);
    EXPECT_EQ(layers[1]->retainCount(), 1u);
}

}  // namespace
