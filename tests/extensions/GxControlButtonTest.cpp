// The push button over labels of known size: per-state titles, colours, labels and backgrounds
// with their fall-back to Normal, the sizes from margins and preferred sizes, the zoom while
// held, the events of touch paths, which touches it claims, and the buttons init refuses.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/GxDictionary.h"
#include "engine/base/GxString.h"
#include "engine/label_nodes/GxLabelProtocol.h"
#include "engine/scene/GxNodeRGBA.h"
#include "extensions/GxControlButton.h"
#include "extensions/GxScale9Sprite.h"
#include "tests/engine/scene/SceneTestFixture.h"
#include "tests/extensions/ControlTestSupport.h"

namespace {

using controltest::Log;
using controltest::Recorder;
using controltest::Stage;
using g2d::GxPoint;
using g2d::GxSize;
using namespace g2d::extension;

// A label of a fixed size that keeps its text.
class FixedLabel : public g2d::GxNodeRGBA, public g2d::GxLabelProtocol {
public:
    // Sets its content size and autoreleases itself, so `new FixedLabel(...)` hands back an object
    // the caller does not own; the button or the pool decides its lifetime.
    FixedLabel(const char* text, float w = 100, float h = 20) : text_(text)
    {
        setContentSize(GxSize(w, h));
        autorelease();
    }
    void setString(const char* text) override { text_ = text; }
    const char* getString() override { return text_.c_str(); }

private:
    std::string text_;
};

// Each test starts with a 100 x 20 label titled "OK" and an empty background, so sizes below
// follow from that label and the margins alone.
class ButtonTest : public scenetest::SceneTest {
public:
    void SetUp() override
    {
        SceneTest::SetUp();
        stage = new Stage();
        label = new FixedLabel("OK");
        button = GxControlButton::create(label, GxScale9Sprite::create());
        ASSERT_NE(button, nullptr);
        button->setPosition(GxPoint(240, 160));
        // The stage's scene is already running, so adding the button makes it enter and register
        // for touches at once.
        stage->holder->addChild(button);
    }
    void TearDown() override
    {
        // The stage goes first: its destructor exits the scene and restores the touch converter
        // while the scene fixture still stands.
        delete stage;
        SceneTest::TearDown();
    }
    // Runs the scheduler for that many seconds in frames of 1/100 s.
    void run(float seconds)
    {
        // Adding 0.5 before truncating rounds to whole frames: 0.02 s gives 2 frames and 0.05 s
        // gives 5, even when `seconds * 100` lands just below the integer.
        for (int i = 0; i < int(seconds * 100 + 0.5f); ++i)
            frame(0.01f);
    }
    // The cast holds because this fixture only stores FixedLabel title labels; the last test
    // checks that a plain node is not stored.
    std::string shownTitle() { return static_cast<FixedLabel*>(button->getTitleLabel())->getString(); }

    Stage* stage = nullptr;
    FixedLabel* label = nullptr;
    GxControlButton* button = nullptr;
};

// Compares the three channels one by one; the tests use this instead of `==` on gxColor3B.
bool sameColour(const g2d::gxColor3B& a, const g2d::gxColor3B& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST_F(ButtonTest, TitlesAndColoursFallBackToNormalThenWhite)
{
    const GxControlState others[] = {GxControlStateHighlighted, GxControlStateDisabled, GxControlStateSelected};
    const g2d::gxColor3B red = {255, 0, 0}, blue = {0, 0, 255}, white = {255, 255, 255};
    button->setTitleColorForState(red, GxControlStateNormal);
    for (GxControlState state : others) {
        SCOPED_TRACE(state);
        // Only Normal has a title and a colour, so each other state must report Normal's "OK" and
        // red.
        EXPECT_STREQ(button->getTitleForState(state)->getCString(), "OK");
        EXPECT_TRUE(sameColour(button->getTitleColorForState(state), red));
    }
    // Shown in the highlighted and disabled states.
    button->setHighlighted(true);
    EXPECT_EQ(shownTitle(), "OK");
    EXPECT_TRUE(sameColour(label->getColor(), red));
    button->setEnabled(false);
    // Disabling wins over the highlight set just before, giving the Disabled state.
    EXPECT_EQ(button->getState(), GxControlStateDisabled);
    EXPECT_EQ(shownTitle(), "OK");

    // No colour for Normal: white, unless the state has its own.
    button->setTitleColorDispatchTable(g2d::GxDictionary::create());
    // After the colour table is replaced by an empty dictionary, Highlighted alone has a colour;
    // Disabled and Normal fall back to white.
    button->setTitleColorForState(blue, GxControlStateHighlighted);
    EXPECT_TRUE(sameColour(button->getTitleColorForState(GxControlStateHighlighted), blue));
    EXPECT_TRUE(sameColour(button->getTitleColorForState(GxControlStateDisabled), white));
    EXPECT_TRUE(sameColour(button->getTitleColorForState(GxControlStateNormal), white));

    // A title of its own for one state.
    button->setTitleForState(g2d::GxString::create("Held"), GxControlStateHighlighted);
    button->setEnabled(true);
    button->setHighlighted(true);
    EXPECT_EQ(shownTitle(), "Held");
    EXPECT_TRUE(sameColour(label->getColor(), blue));
    button->setHighlighted(false);
    EXPECT_EQ(shownTitle(), "OK");
}

TEST_F(ButtonTest, MarginsAndPreferredSizesSizeBackgroundAndButton)
{
    struct Case {
        const char* what;
        int marginH, marginV;
        GxSize preferred;
        GxSize background, button;
    };
    // Default margins 8 and 2 around the 100 x 20 label give 100 + 2*8 = 116 by 20 + 2*2 = 24. A
    // zero preferred dimension takes the label's own size without margin (200 x 20). The button
    // takes the larger of label and background in each dimension, so a 60 x 10 background leaves
    // it at 100 x 20.
    const Case cases[] = {
        {"default margins", 8, 2, {0, 0}, {116, 24}, {116, 24}},
        {"preferred width only", 8, 2, {200, 0}, {200, 20}, {200, 20}},
        {"preferred height only", 8, 2, {0, 50}, {100, 50}, {100, 50}},
        {"smaller than the title", 8, 2, {60, 10}, {60, 10}, {100, 20}},
        {"other margins", 4, 6, {0, 0}, {108, 32}, {108, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        button->setMargins(c.marginH, c.marginV);
        button->setPreferredSize(c.preferred);
        // Only a zero preferred size lets the background follow the title.
        EXPECT_EQ(button->doesAdjustBackgroundImage(), c.preferred.width == 0 && c.preferred.height == 0);
        const GxSize background = button->getBackgroundSprite()->getContentSize();
        EXPECT_EQ(background.width, c.background.width);
        EXPECT_EQ(background.height, c.background.height);
        EXPECT_EQ(button->getContentSize().width, c.button.width);
        EXPECT_EQ(button->getContentSize().height, c.button.height);
        // Title and background are centred in the button.
        EXPECT_EQ(label->getPosition().x, c.button.width / 2);
        EXPECT_EQ(button->getBackgroundSprite()->getPosition().y, c.button.height / 2);
        EXPECT_TRUE(label->isVisible());
        EXPECT_TRUE(button->getBackgroundSprite()->isVisible());
    }
}

TEST_F(ButtonTest, PressZoomsInAndReleaseZoomsBack)
{
    // (240, 160) is the button's position and centre of its 116 x 24 box.
    stage->began(240, 160);
    EXPECT_EQ(button->getState(), GxControlStateHighlighted);
    // After 2 frames the zoom toward 1.1 is under way but unfinished.
    run(0.02f);
    EXPECT_GT(button->getScale(), 1.0f);
    EXPECT_LT(button->getScale(), 1.1f);
    // Seven frames in all are enough for the zoom to reach exactly 1.1.
    run(0.05f);
    EXPECT_FLOAT_EQ(button->getScale(), 1.1f);
    stage->ended(240, 160);
    EXPECT_EQ(button->getState(), GxControlStateNormal);
    // Six frames after release bring the scale back to exactly 1.0.
    run(0.06f);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
}

TEST_F(ButtonTest, HighlightZoomsOnlyAnEnabledUnselectedButton)
{
    struct Case {
        const char* what;
        bool enabled, selected, zoom;
        float scale;
    };
    // Starting from 1.3, a highlighted button that is disabled or selected is set back to 1.0
    // rather than zoomed; with zoom off the scale is left alone at 1.3.
    const Case cases[] = {
        {"enabled", true, false, true, 1.1f},
        {"disabled", false, false, true, 1.0f},
        {"selected", true, true, true, 1.0f},
        {"zoom off", true, false, false, 1.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        button->setZoomOnTouchDown(c.zoom);
        button->setScale(1.3f);
        // Enabling and selecting alone start no zoom.
        button->setEnabled(c.enabled);
        button->setSelected(c.selected);
        run(0.1f);
        EXPECT_FLOAT_EQ(button->getScale(), 1.3f);
        button->setHighlighted(true);
        run(0.1f);
        EXPECT_FLOAT_EQ(button->getScale(), c.scale);
        button->setHighlighted(false);
        button->setSelected(false);
        // Unhighlighting and running the actions out leaves no zoom running into the next case,
        // which sets 1.3 again.
        run(0.1f);
    }
}

TEST_F(ButtonTest, TouchPathsRaiseTheirEvents)
{
    // The button spans x 182..298 and y 148..172 in the window.
    struct Step {
        Stage::Phase phase;
        float x, y;
    };
    struct Case {
        const char* what;
        std::vector<Step> path;
        Log events;
    };
    // The edges count as inside: (298, 172) is the top right corner, so the move there is
    // DragInside and the release UpInside. Leaving gives one DragExit, then DragOutside for each
    // further move outside.
    const Case cases[] = {
        {"tap", {{Stage::Began, 240, 160}, {Stage::Ended, 240, 160}}, {"b:TouchDown", "b:UpInside"}},
        {"straight out",
         {{Stage::Began, 240, 160}, {Stage::Moved, 240, 200}, {Stage::Moved, 250, 210}, {Stage::Moved, 260, 220},
          {Stage::Ended, 260, 220}},
         {"b:TouchDown", "b:DragExit", "b:DragOutside", "b:DragOutside", "b:UpOutside"}},
        {"out and back",
         {{Stage::Began, 240, 160}, {Stage::Moved, 10, 10}, {Stage::Moved, 200, 150}, {Stage::Moved, 298, 172},
          {Stage::Ended, 298, 172}},
         {"b:TouchDown", "b:DragExit", "b:DragEnter", "b:DragInside", "b:UpInside"}},
        {"cancelled", {{Stage::Began, 240, 160}, {Stage::Cancelled, 240, 160}}, {"b:TouchDown", "b:Cancel"}},
    };
    Log events;
    Recorder recorder(&events, "b");
    // 0x1ff sets the nine low bits, one for each event `eventName` names, so the recorder hears
    // every event.
    recorder.listen(button, 0x1ff);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        for (const Step& s : c.path)
            stage->send(s.phase, s.x, s.y);
        EXPECT_EQ(events, c.events);
        // Each path leaves the button Normal and unhighlighted, so the next case starts from the
        // same state.
        EXPECT_EQ(button->getState(), GxControlStateNormal);
        EXPECT_FALSE(button->isHighlighted());
    }
}

TEST_F(ButtonTest, HiddenOrDisabledButtonsClaimNothing)
{
    struct Case {
        const char* what;
        std::function<void(ButtonTest*)> prepare;
        bool claimed;
    };
    const Case cases[] = {
        {"shown", nullptr, true},
        {"invisible", [](ButtonTest* t) { t->button->setVisible(false); }, false},
        {"parent invisible", [](ButtonTest* t) { t->stage->holder->setVisible(false); }, false},
        {"root invisible", [](ButtonTest* t) { t->stage->scene->setVisible(false); }, false},
        {"disabled", [](ButtonTest* t) { t->button->setEnabled(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case restores visibility and enabling first, since the previous case may have
        // turned either off.
        button->setVisible(true), button->setEnabled(true);
        stage->holder->setVisible(true), stage->scene->setVisible(true);
        if (c.prepare)
            c.prepare(this);
        // The pad claims touches no control took, so a false result means the button declined the
        // touch.
        EXPECT_EQ(stage->tap(240, 160), c.claimed);
        // The corner of the box is on the button.
        EXPECT_EQ(stage->tap(182, 148), c.claimed);
        // Just left of the inclusive left edge at 182, no case claims the touch.
        EXPECT_FALSE(stage->tap(181.9f, 148));
    }
}

TEST_F(ButtonTest, DisabledDuringATouchEndsNormal)
{
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "with a move" : "without a move");
        button->setEnabled(true);
        stage->began(240, 160);
        // Disabled while the touch is held; the touch still goes on to the button.
        button->setEnabled(false);
        EXPECT_EQ(button->getState(), GxControlStateDisabled);
        if (move)
            stage->moved(241, 160);
        // Ending the touch leaves the button Normal even though it was disabled mid-touch.
        stage->ended(240, 160);
        EXPECT_EQ(button->getState(), GxControlStateNormal);
    }
    // Enabling gives Normal whatever came before.
    button->setHighlighted(true);
    button->setEnabled(true);
    EXPECT_EQ(button->getState(), GxControlStateNormal);
}

TEST_F(ButtonTest, EachStateShowsItsOwnLabelAndBackground)
{
    FixedLabel* held = new FixedLabel("Held", 40, 10);
    GxScale9Sprite* heldBackground = GxScale9Sprite::create();
    GxScale9Sprite* normalBackground = button->getBackgroundSprite();
    button->setTitleLabelForState(held, GxControlStateHighlighted);
    button->setBackgroundSpriteForState(heldBackground, GxControlStateHighlighted);
    EXPECT_FALSE(held->isVisible());
    EXPECT_EQ(held->getParent(), button);

    button->setHighlighted(true);
    EXPECT_TRUE(held->isVisible());
    EXPECT_TRUE(heldBackground->isVisible());
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(normalBackground->isVisible());
    // The title of Normal is shown by the label of Highlighted.
    EXPECT_STREQ(held->getString(), "OK");
    // The 40-wide Highlighted label plus twice the horizontal margin 8 gives 56.
    EXPECT_EQ(button->getContentSize().width, 56.0f);

    // Replaced, the old label leaves the button.
    FixedLabel* other = new FixedLabel("Other");
    // Retained so `held` stays alive after the button lets go of it, letting its parent be read;
    // the release below balances this.
    held->retain();
    button->setTitleLabelForState(other, GxControlStateHighlighted);
    EXPECT_EQ(held->getParent(), nullptr);
    EXPECT_EQ(button->getTitleLabelForState(GxControlStateHighlighted), other);
    held->release();
    button->setHighlighted(false);
    EXPECT_TRUE(label->isVisible());
    EXPECT_FALSE(other->isVisible());
}

// Only the state's table and the button's children hold its nodes once the frame's autoreleased
// objects are gone: setting the same node again must not free it on the way.
TEST_F(ButtonTest, SettingTheNodeAStateHoldsAgainChangesNothing)
{
    for (GxControlState state : {GxControlStateHighlighted, GxControlStateNormal}) {
        SCOPED_TRACE(state);
        FixedLabel* title = new FixedLabel("Again", 40, 10);
        GxScale9Sprite* background = GxScale9Sprite::create();
        button->setTitleLabelForState(title, state);
        button->setBackgroundSpriteForState(background, state);
        // Empties the pool, so from here only the state's table and the button's children keep the
        // two nodes alive.
        drain();
        // The button is Normal here, so a Normal node is shown and a Highlighted one is hidden
        // until the highlight.
        const bool shown = state == button->getState();
        button->setTitleLabelForState(title, state);
        button->setBackgroundSpriteForState(background, state);
        EXPECT_EQ(button->getTitleLabelForState(state), title);
        EXPECT_EQ(button->getBackgroundSpriteForState(state), background);
        EXPECT_EQ(title->getParent(), button);
        EXPECT_EQ(background->getParent(), button);
        EXPECT_EQ(title->isVisible(), shown);
        EXPECT_EQ(background->isVisible(), shown);
        // Makes the tested state current; with no title of its own, the state's label shows
        // Normal's "OK".
        button->setHighlighted(state == GxControlStateHighlighted);
        EXPECT_TRUE(title->isVisible());
        EXPECT_TRUE(background->isVisible());
        EXPECT_STREQ(title->getString(), "OK");
        button->setHighlighted(false);
    }
}

TEST_F(ButtonTest, OpacityReachesEveryBackground)
{
    GxScale9Sprite* heldBackground = GxScale9Sprite::create();
    button->setBackgroundSpriteForState(heldBackground, GxControlStateHighlighted);
    // The opacity reaches the hidden Highlighted background as well as the one shown.
    button->setOpacity(90);
    EXPECT_EQ(button->getOpacity(), 90);
    EXPECT_EQ(heldBackground->getOpacity(), 90);
    EXPECT_EQ(button->getBackgroundSpriteForState(GxControlStateNormal)->getOpacity(), 90);
}

TEST_F(ButtonTest, ButtonsWithoutUsableLabelOrBackgroundAreRefused)
{
    EXPECT_EQ(GxControlButton::create(nullptr, GxScale9Sprite::create()), nullptr);
    // A plain node has no colour and no title interface, so init refuses it, as it refuses an RGBA
    // node lacking the label protocol.
    EXPECT_EQ(GxControlButton::create(g2d::GxNode::create(), GxScale9Sprite::create()), nullptr);
    EXPECT_EQ(GxControlButton::create(g2d::GxNodeRGBA::create(), GxScale9Sprite::create()), nullptr);
    // The FixedLabel is autoreleased by its constructor, so the refused creation leaves nothing to
    // free.
    EXPECT_EQ(GxControlButton::create(new FixedLabel("x"), nullptr), nullptr);
    // A label that cannot show a title for a state is not stored for it.
    button->setTitleLabelForState(g2d::GxNode::create(), GxControlStateHighlighted);
    // The refused label leaves Normal's label serving Highlighted, so the highlight below still
    // shows "OK".
    EXPECT_EQ(button->getTitleLabelForState(GxControlStateHighlighted), label);
    button->setHighlighted(true);
    EXPECT_EQ(shownTitle(), "OK");
}

}  // namespace
