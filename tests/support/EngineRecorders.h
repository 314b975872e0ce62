// Recorders for the engine tests: objects and nodes that log their per-frame updates, timer
// callbacks and destruction into one event log, so a test can read the order of a whole frame.
// Header only: each engine test program compiles it against the engine libraries it links.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/GxActionInterval.h"
#include "engine/scene/GxNode.h"

namespace vytest {

struct EngineEvent {
    int frame;         // the log's frame number when the event happened
    std::string text;  // "<name>.<what>"
    float value;       // delta, elapsed time or progress, when the event has one
};

class EventLog {
public:
    void add(std::string text, float value = 0.0f) { events.push_back({frame, std::move(text), value}); }
    // The texts in order, optionally only those starting with a prefix.
    std::vector<std::string> texts(const std::string& prefix = "") const
    {
        std::vector<std::string> out;
        for (const EngineEvent& e : events)
            if (e.text.compare(0, prefix.size(), prefix) == 0)
                out.push_back(e.text);
        return out;
    }
    // The events with exactly this text.
    std::vector<EngineEvent> find(const std::string& text) const
    {
        std::vector<EngineEvent> out;
        for (const EngineEvent& e : events)
            if (e.text == text)
                out.push_back(e);
        return out;
    }
    int count(const std::string& text) const { return static_cast<int>(find(text).size()); }
    void clear() { events.clear(); }

    int frame = 0;
    std::vector<EngineEvent> events;
};

// Any engine object (Base is g2d::GxObject, g2d::GxNode or a subclass) that logs its per-frame
// update ("<name>.update", delta), its timer callbacks ("<name>.tick" and "<name>.tock", elapsed)
// and its destruction ("<name>.destroyed"). The hooks run after the event is logged, so a test can
// make a callback schedule, unschedule or remove things in the middle of a pass.
template <class Base>
class Recording : public Base {
public:
    using Hook = std::function<void(Recording*, float)>;

    Recording(EventLog* log, std::string name) : log_(log), name_(std::move(name)) {}
    ~Recording() override { log_->add(name_ + ".destroyed"); }

    void update(float dt) override
    {
        log_->add(name_ + ".update", dt);
        if (onUpdate)
            onUpdate(this, dt);
    }
    void tick(float elapsed)
    {
        log_->add(name_ + ".tick", elapsed);
        if (onTick)
            onTick(this, elapsed);
    }
    void tock(float elapsed)
    {
        log_->add(name_ + ".tock", elapsed);
        if (onTock)
            onTock(this, elapsed);
    }
    void tack(float elapsed)
    {
        log_->add(name_ + ".tack", elapsed);
        if (onTack)
            onTack(this, elapsed);
    }

    const std::string& name() const { return name_; }
    EventLog* log() const { return log_; }

    Hook onUpdate, onTick, onTock, onTack;

private:
    EventLog* log_;
    std::string name_;
};

using RecordingNode = Recording<g2d::GxNode>;

// A recording node that also logs its drawing ("<name>.draw") and, as each call begins, its life
// cycle ("<name>.onEnter", ".onEnterTransitionDidFinish", ".onExitTransitionDidStart", ".onExit",
// ".cleanup") with its parent's running state as the value (1 running; 0 stopped or no parent).
// onDraw runs after a draw is logged, so a test can read the GL matrix stack there.
template <class Base>
class RecordingTree : public Recording<Base> {
public:
    using Recording<Base>::Recording;

    void draw() override
    {
        note(".draw");
        if (onDraw)
            onDraw(this);
    }
    void onEnter() override
    {
        note(".onEnter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        note(".onEnterTransitionDidFinish");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        note(".onExitTransitionDidStart");
        Base::onExitTransitionDidStart();
    }
    void onExit() override
    {
        note(".onExit");
        Base::onExit();
    }
    void cleanup() override
    {
        note(".cleanup");
        Base::cleanup();
    }

    std::function<void(RecordingTree*)> onDraw;

private:
    void note(const char* what)
    {
        g2d::GxNode* parent = this->getParent();
        this->log()->add(this->name() + what, parent && parent->isRunning() ? 1.0f : 0.0f);
    }
};

using RecordingTreeNode = RecordingTree<g2d::GxNode>;

// An interval action that logs its start ("<name>.start"), each update ("<name>.update", the
// progress t), its stop ("<name>.stop") and its destruction ("<name>.destroyed"). onUpdate runs
// after an update is logged, inside the action manager's step. Copies are named "<name>'".
class RecordingAction : public g2d::GxActionInterval {
public:
    using Hook = std::function<void(RecordingAction*, float)>;

    RecordingAction(EventLog* log, std::string name, float duration) : log_(log), name_(std::move(name))
    {
        initWithDuration(duration);
    }
    ~RecordingAction() override { log_->add(name_ + ".destroyed"); }

    // Autoreleased, like every create operation.
    static RecordingAction* create(EventLog* log, std::string name, float duration)
    {
        RecordingAction* action = new RecordingAction(log, std::move(name), duration);
        action->autorelease();
        return action;
    }

    g2d::GxObject* copyWithZone(g2d::GxZone* zone) override
    {
        g2d::GxZone* newZone = nullptr;
        RecordingAction* copy = nullptr;
        if (zone && zone->m_pCopyObject) {
            copy = static_cast<RecordingAction*>(zone->m_pCopyObject);
        } else {
            copy = new RecordingAction(log_, name_ + "'", m_fDuration);
            zone = newZone = new g2d::GxZone(copy);
        }
        g2d::GxActionInterval::copyWithZone(zone);
        delete newZone;
        return copy;
    }
    void startWithTarget(g2d::GxNode* target) override
    {
        g2d::GxActionInterval::startWithTarget(target);
        log_->add(name_ + ".start");
    }
    void update(float t) override
    {
        log_->add(name_ + ".update", t);
        if (onUpdate)
            onUpdate(this, t);
    }
    void stop() override
    {
        log_->add(name_ + ".stop");
        g2d::GxActionInterval::stop();
    }

    const std::string& name() const { return name_; }

    Hook onUpdate;

private:
    EventLog* log_;
    std::string name_;
};

}  // namespace vytest
