// A fresh shared director for each test, driven frame by frame through its main loop with a fake
// clock, and fakes of what it talks to — the shell's frame timer and GL view, the application
// object, the view adapter and the statistics labels — that all write into one event log.
#pragma once

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/GxPoolManager.h"
#include "engine/director/GxDisplayLinkDirector.h"
#include "engine/platform/GxPlatformFrameTimer.h"
#include "engine/platform/GxPlatformGLView.h"
#include "engine/platform/linux/GxApplication.h"
#include "engine/platform/linux/GxEGLView.h"
#include "engine/scene/GxScene.h"
#include "engine/scene/GxTransitionScene.h"
#include "tests/support/EngineRecorders.h"

namespace directortest {

using Texts = std::vector<std::string>;
using RecordingScene = vytest::RecordingTree<g2d::GxScene>;
// The least transition: what the director tells apart is the type.
using RecordingTransition = vytest::RecordingTree<g2d::GxTransitionScene>;

// Wall-clock time as the test sets it.
struct FakeClock {
    static inline g2d::GxTimeValue now = {1000000, 0};
    static int read(g2d::GxTimeValue* tp, void*)
    {
        if (tp)
            *tp = now;
        return 0;
    }
    // Whole microseconds, so that deltas such as 0.125 s are exact.
    static void advance(double seconds)
    {
        const int64_t step = static_cast<int64_t>(seconds * 1e6 + (seconds < 0 ? -0.5 : 0.5));
        const int64_t us = now.tv_sec * 1000000 + now.tv_usec + step;
        now.tv_sec = us / 1000000;
        now.tv_usec = us % 1000000;
    }
};

class LoggingFrameTimer : public g2d::GxPlatformFrameTimer {
public:
    explicit LoggingFrameTimer(vytest::EventLog* log) : log_(log) {}
    void startMainLoop() override { log_->add("timer.startMainLoop"); }
    void setAnimationInterval(double seconds) override
    {
        log_->add("timer.setAnimationInterval", static_cast<float>(seconds));
        interval = seconds;
    }
    void end() override
    {
        log_->add("timer.end");
        if (onEnd)
            onEnd();
    }
    double interval = 0.0;
    std::function<void()> onEnd;

private:
    vytest::EventLog* log_;
};

class LoggingGLView : public g2d::GxPlatformGLView {
public:
    explicit LoggingGLView(vytest::EventLog* log) : log_(log) {}
    void swapBuffers() override { log_->add("glview.swapBuffers"); }
    bool becomeFirstResponder() override { return true; }
    bool resignFirstResponder() override { return true; }
    void removeFromSuperview() override { log_->add("glview.removeFromSuperview"); }
    float getFrameZoomFactor() const override { return 1.0f; }

private:
    vytest::EventLog* log_;
};

// A view adapter whose destruction is logged.
class LoggingView : public g2d::GxEGLView {
public:
    LoggingView(vytest::EventLog* log, std::string name) : log_(log), name_(std::move(name)) {}
    ~LoggingView() override { log_->add(name_ + ".destroyed"); }

private:
    vytest::EventLog* log_;
    std::string name_;
};

class TestApplication : public g2d::GxApplication {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// A statistics label: a node of a fixed size that keeps its text and logs its drawing by the
// name of the statistic it was made for ("label.fps", "label.spf", "label.draws").
class FakeLabel : public vytest::RecordingTree<g2d::GxNode> {
public:
    static inline vytest::EventLog* log = nullptr;
    static inline int created = 0;
    // The label made last for each statistic, while it lives.
    static inline std::map<std::string, FakeLabel*> last;

    FakeLabel(std::string name, std::string text, std::string font, float size)
        : RecordingTree(log, std::move(name)), text(std::move(text)), font(std::move(font)), fontSize(size)
    {
        setContentSize(g2d::GxSize(40.0f, 20.0f));
        last[this->name()] = this;
    }
    ~FakeLabel() override
    {
        if (last[this->name()] == this)
            last[this->name()] = nullptr;
    }

    static g2d::GxNode* create(const char* text, const char* font, float size)
    {
        const std::string t = text;
        const char* name = t == "00.0" ? "label.fps" : t == "0.000" ? "label.spf" : "label.draws";
        ++created;
        FakeLabel* label = new FakeLabel(name, t, font, size);
        label->autorelease();
        return label;
    }
    static void setString(g2d::GxNode* label, const char* text) { static_cast<FakeLabel*>(label)->text = text; }
    static void install(vytest::EventLog* eventLog)
    {
        log = eventLog;
        created = 0;
        last.clear();
        g2d::GxDirector::setStatsLabelMaker({&FakeLabel::create, &FakeLabel::setString});
    }
    static void uninstall() { g2d::GxDirector::setStatsLabelMaker({nullptr, nullptr}); }

    std::string text;
    std::string font;
    float fontSize;
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeClock::now = {1000000, 0};
        g2d::GxDirector::setClock(&FakeClock::read);
        g2d::GxPlatformFrameTimer::setShared(&timer);
        g2d::GxPlatformGLView::setShared(&glView);
        // Each test starts from a new director.
        g2d::GxDirector::sharedDirector()->release();
        director = static_cast<g2d::GxDisplayLinkDirector*>(g2d::GxDirector::sharedDirector());
        // As the program: a view adapter as large as the window.
        attachView(480, 320);
    }
    void TearDown() override
    {
        g2d::GxDirector* d = g2d::GxDirector::sharedDirector();
        delete d->getOpenGLView();
        d->release();
        FakeLabel::uninstall();
        g2d::GxPlatformFrameTimer::setShared(nullptr);
        g2d::GxPlatformGLView::setShared(nullptr);
        g2d::GxDirector::setClock(nullptr);
    }

    // One tick of the frame timer after the given time.
    void tick(double seconds = 1.0 / 60)
    {
        FakeClock::advance(seconds);
        ++log.frame;
        g2d::GxDirector::sharedDirector()->mainLoop();
    }
    // A scene with one reference, the test's.
    RecordingScene* scene(const char* name) { return new RecordingScene(&log, name); }
    // Gives the director a new view adapter of that size (frame and design, policy 1).
    g2d::GxEGLView* attachView(float width, float height)
    {
        g2d::GxEGLView* view = new g2d::GxEGLView();
        view->setFrameSize(width, height);
        director->setOpenGLView(view);
        view->setDesignResolutionSize(width, height, g2d::kResolutionLargerScale);
        return view;
    }
    // The events of one frame, optionally only those starting with a prefix.
    Texts frameTexts(int frame, const std::string& prefix = "") const
    {
        Texts out;
        for (const vytest::EngineEvent& e : log.events)
            if (e.frame == frame && e.text.compare(0, prefix.size(), prefix) == 0)
                out.push_back(e.text);
        return out;
    }

    vytest::EventLog log;
    LoggingFrameTimer timer{&log};
    LoggingGLView glView{&log};
    TestApplication app;
    g2d::GxDisplayLinkDirector* director = nullptr;
};

}  // namespace directortest
