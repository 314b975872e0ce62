// The edit box and its text field on this platform: the maximum length, what the font setters
// pass on, where the field goes, its text margin, which touches open it, text and Return from
// the text-input and keyboard dispatchers, a field put back after a close, and the view moved
// clear of a keyboard that covers the box.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/GxIMEDispatcher.h"
#include "engine/input/GxKeyboardDispatcher.h"
#include "extensions/CustomTextFieldLinux.h"
#include "extensions/EditBoxImplLinux.h"
#include "extensions/GxEditBox.h"
#include "extensions/GxEditBoxImplLinux.h"
#include "extensions/GxScale9Sprite.h"
#include "tests/extensions/WidgetGLSupport.h"

namespace {

using controltest::Log;
using g2d::GxPoint;
using g2d::GxRect;
using g2d::GxSize;
using namespace g2d::extension;

// Opens the platform side to the test.
class ProbeBox : public GxEditBox {
public:
    GxEditBoxImpl* impl() { return m_pEditBoxImpl; }
    void useImpl(GxEditBoxImpl* impl)
    {
        delete m_pEditBoxImpl;
        m_pEditBoxImpl = impl;
    }
    CustomTextFieldLinux* field()
    {
        return static_cast<GxEditBoxImplLinux*>(m_pEditBoxImpl)->getController()->textField();
    }
};

// Logs the fonts passed on.
class FontLog : public GxEditBoxImplLinux {
public:
    FontLog(GxEditBox* box, Log* log) : GxEditBoxImplLinux(box), log_(log) {}
    void setFont(const char* name, int size) override { log_->push_back(std::string(name) + " " + std::to_string(size)); }

private:
    Log* log_;
};

// Logs the moves of the view asked for around the keyboard, as "<duration> <distance>".
class MoveLog : public GxEditBoxImplLinux {
public:
    MoveLog(GxEditBox* box, Log* log) : GxEditBoxImplLinux(box), log_(log) {}
    void doAnimationWhenKeyboardMove(float duration, float distance) override
    {
        char line[64];
        std::snprintf(line, sizeof line, "%g %g", duration, distance);
        log_->push_back(line);
    }

private:
    Log* log_;
};

class Editor : public GxEditBoxDelegate {
public:
    explicit Editor(Log* log) : log_(log) {}
    void editBoxEditingDidBegin(GxEditBox*) override { log_->push_back("begin"); }
    void editBoxEditingDidEnd(GxEditBox*) override { log_->push_back("end"); }
    void editBoxTextChanged(GxEditBox*, const std::string& text) override { log_->push_back("text " + text); }
    void editBoxReturn(GxEditBox*) override { log_->push_back("return"); }

private:
    Log* log_;
};

// A box of 100 x 40 centred on (100, 100) in a running scene: x 50 to 150, y 80 to 120.
class EditBoxTest : public widgettest::WidgetGLTest {
protected:
    void SetUp() override
    {
        WidgetGLTest::SetUp();
        writePlain("frame.png", 30, 30, {80, 80, 80, 255});
        box = make();
        ASSERT_NE(box, nullptr);
        box->setPosition(GxPoint(100, 100));
        box->setDelegate(&editor);
        stage->holder->addChild(box);
    }
    void TearDown() override
    {
        // No box of one test stays attached to the shared dispatcher.
        if (box && box->getParent())
            box->removeFromParent();
        WidgetGLTest::TearDown();
    }
    ProbeBox* make()
    {
        ProbeBox* b = new ProbeBox();
        if (!b->initWithSizeAndBackgroundSprite(GxSize(100, 40), GxScale9Sprite::create("frame.png"))) {
            delete b;
            return nullptr;
        }
        b->autorelease();
        return b;
    }
    static void type(const std::string& text)
    {
        g2d::GxIMEDispatcher::sharedDispatcher()->dispatchInsertText(text.c_str(), int(text.size()));
    }
    void key(int code) { director->getKeyboardDispatcher()->dispatchKeyboardEvent(code, true); }

    ProbeBox* box = nullptr;
    Log log;
    Editor editor{&log};
};

TEST_F(EditBoxTest, TheMaximumLengthRefusesTextThatWouldGoBeyondIt)
{
    EXPECT_EQ(box->impl()->getMaxLength(), -1);
    ASSERT_TRUE(stage->tap(100, 100));
    type("a long line of text, any length");
    EXPECT_STREQ(box->getText(), "a long line of text, any length");

    box->setMaxLength(5);
    EXPECT_EQ(box->getMaxLength(), 5);
    struct Case {
        const char* typed;
        const char* text;
    };
    for (const Case& c : {Case{"e", "abcde"}, Case{"ef", "abcd"}, Case{"\xc3\xa9", "abcd\xc3\xa9"}}) {
        SCOPED_TRACE(c.typed);
        box->setText("abcd");
        type(c.typed);
        EXPECT_STREQ(box->getText(), c.text);
    }
}

TEST_F(EditBoxTest, AFontNameOrSizeAloneIsOnlyStored)
{
    Log fonts;
    box->useImpl(new FontLog(box, &fonts));
    box->setFontSize(20);
    EXPECT_TRUE(fonts.empty());
    box->setFontName(nullptr);
    box->setFontName("Arial");
    EXPECT_EQ(fonts, (Log{"Arial 20"}));

    ProbeBox* other = make();
    ASSERT_NE(other, nullptr);
    fonts.clear();
    other->useImpl(new FontLog(other, &fonts));
    other->setFontName("Arial");
    EXPECT_TRUE(fonts.empty());
    other->setFontSize(18);
    EXPECT_EQ(fonts, (Log{"Arial 18"}));
}

TEST_F(EditBoxTest, TheFieldsTopEdgeLiesOnTheBoxsTopEdgeInTheView)
{
    // Design 128 x 64 in the 64 x 64 frame: scale 0.5, the viewport 16 up.
    view.setDesignResolutionSize(128, 64, g2d::kResolutionSmallerScale);
    ASSERT_EQ(view.getScaleY(), 0.5f);
    ASSERT_EQ(view.getViewPortRect().origin.y, 16.0f);
    ProbeBox* b = make();
    ASSERT_NE(b, nullptr);
    b->setAnchorPoint(GxPoint(0, 1));
    b->setPosition(GxPoint(100, 200));
    const GxRect& frame = b->field()->frame();
    EXPECT_EQ(frame.size.width, 50.0f);
    EXPECT_EQ(frame.size.height, 20.0f);
    EXPECT_EQ(frame.origin.x, 50.0f);
    EXPECT_EQ(frame.origin.y + frame.size.height, 200 * 0.5f + 16);
    view.setDesignResolutionSize(nodetest::kWindow, nodetest::kWindow, g2d::kResolutionIndependentScales);
}

// A keyboard notification made by hand, through the text-input dispatcher: a keyboard that ends
// over the box (or within 4 points below it) moves the view up by the overlap, and its hiding
// moves it back by the last overlap; one that stays clear moves nothing.
TEST_F(EditBoxTest, AKeyboardOverTheBoxMovesTheViewByTheOverlapAndBack)
{
    Log moves;
    box->useImpl(new MoveLog(box, &moves));
    const struct {
        const char* what;
        GxRect end;
        Log shown, hidden;
    } cases[] = {
        {"over the box's lower part", GxRect(0, 0, 480, 100), {"0.25 24"}, {"0.25 -24"}},
        {"just below the box", GxRect(0, 0, 480, 78), {"0.25 2"}, {"0.25 -2"}},
        {"clear of the box", GxRect(0, 0, 480, 70), {}, {"0.25 -2"}},
    };
    g2d::GxIMEDispatcher* dispatcher = g2d::GxIMEDispatcher::sharedDispatcher();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g2d::GxIMEKeyboardNotificationInfo info;
        info.begin = GxRect(0, -c.end.size.height, c.end.size.width, c.end.size.height);
        info.end = c.end;
        info.duration = 0.25f;
        moves.clear();
        dispatcher->dispatchKeyboardWillShow(info);
        dispatcher->dispatchKeyboardDidShow(info);
        EXPECT_EQ(moves, c.shown);
        moves.clear();
        std::swap(info.begin, info.end);
        dispatcher->dispatchKeyboardWillHide(info);
        dispatcher->dispatchKeyboardDidHide(info);
        EXPECT_EQ(moves, c.hidden);
    }
}

TEST_F(EditBoxTest, TheTextAreaKeepsFivePointsFromEveryEdge)
{
    const GxRect text = CustomTextFieldLinux::textRectForBounds(GxRect(0, 0, 100, 40));
    EXPECT_EQ(text.origin, GxPoint(5, 5));
    EXPECT_EQ(text.size.width, 90.0f);
    EXPECT_EQ(text.size.height, 30.0f);
    const GxRect editing = CustomTextFieldLinux::editingRectForBounds(GxRect(10, 20, 50, 30));
    EXPECT_EQ(editing.origin, GxPoint(15, 25));
    EXPECT_EQ(editing.size.width, 40.0f);
}

TEST_F(EditBoxTest, OnlyATouchReleasedOnTheBoxOpensIt)
{
    stage->began(100, 100);
    stage->ended(100, 130);
    EXPECT_FALSE(box->impl()->isEditing());
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(stage->tap(140, 115));
    EXPECT_TRUE(box->impl()->isEditing());
    EXPECT_EQ(log, (Log{"begin"}));
}

TEST_F(EditBoxTest, TypingAndReturnReachTheFieldThroughTheDispatchers)
{
    ASSERT_TRUE(stage->tap(100, 100));
    type("hi");
    g2d::GxIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    type("!");
    EXPECT_STREQ(box->getText(), "h!");
    key(CustomTextFieldLinux::kKeyReturn);
    EXPECT_FALSE(box->impl()->isEditing());
    EXPECT_EQ(log, (Log{"begin", "text hi", "text h", "text h!", "end", "return"}));
    // Nothing reaches a field that gave up the keyboard.
    type("x");
    key(CustomTextFieldLinux::kKeyReturn);
    EXPECT_STREQ(box->getText(), "h!");
    EXPECT_EQ(log.size(), 6u);
}

TEST_F(EditBoxTest, AFieldTakenOffTheViewByACloseComesBackWhenTheBoxOpens)
{
    ASSERT_TRUE(stage->tap(100, 100));
    box->retain();
    box->removeFromParent();  // leaving the scene closes the keyboard
    EXPECT_FALSE(box->field()->isInView());
    EXPECT_FALSE(box->impl()->isEditing());
    stage->holder->addChild(box);
    box->release();
    EXPECT_TRUE(stage->tap(100, 100));
    EXPECT_TRUE(box->field()->isInView());
    EXPECT_TRUE(box->impl()->isEditing());
    type("again");
    EXPECT_STREQ(box->getText(), "again");
    EXPECT_EQ(log, (Log{"begin", "end", "return", "begin", "text again"}));
}

}  // namespace
