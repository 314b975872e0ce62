// Shared by the widget tests: a target that logs the control events reaching it, and a stage —
// a running scene with a fresh touch dispatcher on the director, touch locations taken as GL
// points unchanged, and a pad below every control that logs the touches no control claimed.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/director/GxDirector.h"
#include "engine/input/GxTouch.h"
#include "engine/input/GxTouchDispatcher.h"
#include "engine/scene/GxLayer.h"
#include "engine/scene/GxScene.h"
#include "extensions/GxControl.h"
#include "tests/engine/input/TouchTestSupport.h"

namespace g2d {

// Points compared and printed in the widget tests' expectations.
inline bool operator==(const GxPoint& a, const GxPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

inline void PrintTo(const GxPoint& p, std::ostream* out)
{
    *out << "(" << p.x << ", " << p.y << ")";
}

}  // namespace g2d

namespace controltest {

using Log = std::vector<std::string>;
using g2d::extension::GxControlEvent;

inline std::string eventName(GxControlEvent event)
{
    static const char* const names[] = {"TouchDown",   "DragInside", "DragOutside", "DragEnter",   "DragExit",
                                        "UpInside",    "UpOutside",  "Cancel",      "ValueChanged"};
    for (int i = 0; i < 9; ++i)
        if (event == (1u << i))
            return names[i];
    return "event " + std::to_string(event);
}

// A target whose actions log "<name>:<event>" and then run the hook, if any.
class Recorder : public g2d::GxObject {
public:
    Recorder(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
    void onEvent(g2d::GxObject* sender, GxControlEvent event)
    {
        log_->push_back(name_ + ":" + eventName(event));
        lastSender = sender;
        if (hook)
            hook(sender, event);
    }
    void other(g2d::GxObject*, GxControlEvent event) { log_->push_back(name_ + ":other " + eventName(event)); }
    // Registers onEvent for the events on the control.
    void listen(g2d::extension::GxControl* control, GxControlEvent events)
    {
        control->addTargetWithActionForControlEvents(this, gxcontrol_selector(Recorder::onEvent), events);
    }

    std::function<void(g2d::GxObject*, GxControlEvent)> hook;
    g2d::GxObject* lastSender = nullptr;

private:
    Log* log_;
    std::string name_;
};

// A running scene > holder layer, with the director's touches going through a fresh dispatcher.
// Controls added to the holder register as they enter. Touches the controls leave reach the
// pad, which logs "pad:began" and so on.
class Stage {
public:
    Stage()
    {
        director = g2d::GxDirector::sharedDirector();
        savedConverter = g2d::GxTouch::getLocationConverter();
        g2d::GxTouch::setLocationConverter(nullptr);
        dispatcher = new g2d::GxTouchDispatcher();
        dispatcher->init();
        director->setTouchDispatcher(dispatcher);
        dispatcher->release();
        pad = new touchtest::Pad(&padLog, "pad");
        pad->claims = {1};
        dispatcher->addTargetedDelegate(pad, 100, true);
        pad->release();
        scene = g2d::GxScene::create();
        scene->retain();
        holder = g2d::GxLayer::create();
        scene->addChild(holder);
        scene->onEnter();
    }
    ~Stage()
    {
        if (scene->isRunning())
            scene->onExit();
        scene->cleanup();
        scene->release();
        dispatcher->removeAllDelegates();
        g2d::GxTouch::setLocationConverter(savedConverter);
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    enum Phase { Began, Moved, Ended, Cancelled };
    void send(Phase phase, float x, float y)
    {
        touches[1]->setTouchInfo(1, x, y);
        g2d::GxSet* set = touches.set({1});
        switch (phase) {
        case Began: dispatcher->touchesBegan(set, nullptr); break;
        case Moved: dispatcher->touchesMoved(set, nullptr); break;
        case Ended: dispatcher->touchesEnded(set, nullptr); break;
        case Cancelled: dispatcher->touchesCancelled(set, nullptr); break;
        }
        set->release();
    }
    void began(float x, float y) { send(Began, x, y); }
    void moved(float x, float y) { send(Moved, x, y); }
    void ended(float x, float y) { send(Ended, x, y); }
    void cancelled(float x, float y) { send(Cancelled, x, y); }
    // Whether the last touch that began was left to the pad.
    bool padTookIt() const { return !padLog.empty() && padLog.back() == "pad:began 1"; }
    // A touch that begins and ends at once; true when a control claimed it.
    bool tap(float x, float y)
    {
        padLog.clear();
        began(x, y);
        const bool claimed = !padTookIt();
        ended(x, y);
        return claimed;
    }

    g2d::GxDirector* director = nullptr;
    g2d::GxTouchDispatcher* dispatcher = nullptr;
    g2d::GxScene* scene = nullptr;
    g2d::GxLayer* holder = nullptr;
    touchtest::Pad* pad = nullptr;
    Log padLog;
    touchtest::Touches touches{1};

private:
    g2d::GxTouchLocationConverter savedConverter = nullptr;
};

}  // namespace controltest
