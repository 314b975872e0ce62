// Stand-ins for what the view adapter talks to: the shell's GL view and frame timer, a touch
// object, and touch and keyboard delegates that record every delivery.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/GxObject.h"
#include "engine/base/GxSet.h"
#include "engine/input/EGLTouchDelegate.h"
#include "engine/input/GxKeyboardDelegate.h"
#include "engine/platform/GxEGLViewProtocol.h"
#include "engine/platform/GxPlatformFrameTimer.h"
#include "engine/platform/GxPlatformGLView.h"

namespace vytest {

// Records each key as "down <code>" or "up <code>".
class KeyLog : public g2d::GxObject, public g2d::GxKeyboardDelegate {
public:
    void keyDown(int32_t code) override { log.push_back("down " + std::to_string(code)); }
    void keyUp(int32_t code) override { log.push_back("up " + std::to_string(code)); }
    // One entry per call, in arrival order.
    std::vector<std::string> log;
};

// Records the name of each call in calls and each requested interval in intervals, so tests can
// check the order of calls and the values apart.
class FakeFrameTimer : public g2d::GxPlatformFrameTimer {
public:
    void startMainLoop() override { calls.push_back("startMainLoop"); }
    void setAnimationInterval(double seconds) override
    {
        calls.push_back("setAnimationInterval");
        intervals.push_back(seconds);
    }
    void end() override { calls.push_back("end"); }

    std::vector<std::string> calls;
    std::vector<double> intervals;
};

// Records calls by name; both responder changes always report success, and the zoom factor is
// whatever the test sets, 1 by default.
class FakeGLView : public g2d::GxPlatformGLView {
public:
    void swapBuffers() override { calls.push_back("swapBuffers"); }
    bool becomeFirstResponder() override
    {
        calls.push_back("becomeFirstResponder");
        return true;
    }
    bool resignFirstResponder() override
    {
        calls.push_back("resignFirstResponder");
        return true;
    }
    void removeFromSuperview() override { calls.push_back("removeFromSuperview"); }
    float getFrameZoomFactor() const override { return zoom; }

    std::vector<std::string> calls;
    float zoom = 1.0f;
};

// A touch as the adapter fills it: slot index, position, previous and start positions.
class FakeTouch : public g2d::GxObject {
public:
    // Counts destructions of every FakeTouch in the process; the counter is never reset here, so
    // tests compare it with an earlier reading.
    ~FakeTouch() override { ++destroyed; }
    static inline int destroyed = 0;

    // -1 until the adapter first calls setInfo.
    int id = -1;
    float x = 0, y = 0, prevX = 0, prevY = 0, startX = 0, startY = 0;
    bool started = false;

    static g2d::GxObject* create() { return new FakeTouch(); }
    // Each call moves the current position into prev before storing the new one, and the start is
    // set only on the first call: setInfo(t, 0, 5, 5) then setInfo(t, 0, 9, 7) leaves x, y = 9, 7,
    // prev = 5, 5 and start = 5, 5; after the first call prev is still 0, 0.
    static void setInfo(g2d::GxObject* object, int id, float x, float y)
    {
        // The cast holds only for objects made by create, which install arranges.
        FakeTouch* t = static_cast<FakeTouch*>(object);
        t->id = id;
        t->prevX = t->x;
        t->prevY = t->y;
        t->x = x;
        t->y = y;
        if (!t->started) {
            t->startX = x;
            t->startY = y;
            t->started = true;
        }
    }
    // Must run before the adapter makes touches, so every touch it creates is a FakeTouch and the
    // casts in setInfo and record hold.
    static void install() { g2d::GxEGLViewProtocol::setTouchMaker({&FakeTouch::create, &FakeTouch::setInfo}); }
};

struct TouchDelivery {
    std::string kind;           // "began", "moved", "ended", "cancelled"
    std::vector<int> slots;     // the touches' ids (slot indices), ascending
    std::vector<float> xs, ys;  // in the order of slots
    // Each touch's retain count at the moment of delivery.
    std::vector<unsigned> retainCounts;
};

class RecordingTouchDelegate : public g2d::EGLTouchDelegate {
public:
    void touchesBegan(g2d::GxSet* touches, g2d::GxEvent* event) override { record("began", touches, event); }
    void touchesMoved(g2d::GxSet* touches, g2d::GxEvent* event) override { record("moved", touches, event); }
    void touchesEnded(g2d::GxSet* touches, g2d::GxEvent* event) override { record("ended", touches, event); }
    void touchesCancelled(g2d::GxSet* touches, g2d::GxEvent* event) override
    {
        record("cancelled", touches, event);
    }

    std::vector<TouchDelivery> deliveries;
    // Stays true only while every delivery came with a null event.
    bool eventWasAlwaysNull = true;

private:
    void record(const char* kind, g2d::GxSet* touches, g2d::GxEvent* event)
    {
        if (event) eventWasAlwaysNull = false;
        TouchDelivery d;
        d.kind = kind;
        // The touches are copied out and sorted by id, so a delivery reads in slot order whatever
        // order the set iterates in.
        std::vector<FakeTouch*> sorted;
        for (g2d::GxObject* o : *touches) sorted.push_back(static_cast<FakeTouch*>(o));
        std::sort(sorted.begin(), sorted.end(), [](FakeTouch* a, FakeTouch* b) { return a->id < b->id; });
        for (FakeTouch* t : sorted) {
            d.slots.push_back(t->id);
            d.xs.push_back(t->x);
            d.ys.push_back(t->y);
            d.retainCounts.push_back(t->retainCount());
        }
        deliveries.push_back(d);
    }
};

}  // namespace vytest
