// The scroll view's clipping read back from the window: a view inside a clipping view draws only
// where both boxes meet, a view wholly outside the enclosing box draws under it unchanged, and
// the scissor test is off again after the outermost view.
#include "engine/renderer/GxGL.h"
#include "extensions/GxScrollView.h"
#include "tests/extensions/WidgetGLSupport.h"

namespace {

using g2d::GxPoint;
using g2d::GxSize;
using namespace g2d::extension;

class ScrollViewDrawTest : public widgettest::WidgetGLTest {};

TEST_F(ScrollViewDrawTest, ANestedViewDrawsOnlyInsideBothScissorBoxes)
{
    const widgettest::Rgba white{255, 255, 255, 255}, black{0, 0, 0, 0};
    struct Case {
        const char* what;
        GxPoint inner, content;
        widgettest::Rgba at30, at50, at10;
    };
    const Case cases[] = {
        // Inner box 20..60 meets the outer 0..40 in 20..40.
        {"overlapping", {20, 20}, {-20, -20}, white, black, black},
        // Inner box 45..85 misses the outer one: its content, moved over the outer box, is
        // clipped by the outer box alone.
        {"outside", {45, 45}, {-45, -45}, white, black, white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GxScrollView* outer = GxScrollView::create(GxSize(40, 40));
        GxScrollView* inner = GxScrollView::create(GxSize(40, 40));
        ASSERT_TRUE(outer && inner);
        outer->addChild(inner);
        inner->setPosition(c.inner);
        g2d::GxSprite* content = sprite(64, 64);
        content->setPosition(c.content);
        inner->addChild(content);
        draw(outer);
        EXPECT_TRUE(widgettest::near(pixel(30, 30), c.at30)) << nodetest::str(pixel(30, 30));
        EXPECT_TRUE(widgettest::near(pixel(50, 50), c.at50)) << nodetest::str(pixel(50, 50));
        EXPECT_TRUE(widgettest::near(pixel(10, 10), c.at10)) << nodetest::str(pixel(10, 10));
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    }
}

}  // namespace
