// An instant action that logs its start, update, stop and destruction, and an object whose member
// functions log the call-function actions' callbacks, for the composition and instant tests.
#pragma once

#include <string>
#include <utility>

#include "engine/actions/GxActionInstant.h"
#include "engine/scene/GxNode.h"
#include "tests/support/EngineRecorders.h"

namespace actiontest {

class RecordingInstant : public g2d::GxActionInstant {
public:
    RecordingInstant(vytest::EventLog* log, std::string name) : log_(log), name_(std::move(name)) {}
    ~RecordingInstant() override { log_->add(name_ + ".destroyed"); }

    static RecordingInstant* create(vytest::EventLog* log, std::string name)
    {
        RecordingInstant* action = new RecordingInstant(log, std::move(name));
        action->autorelease();
        return action;
    }
    g2d::GxObject* copyWithZone(g2d::GxZone* zone) override
    {
        g2d::GxZone* newZone = nullptr;
        RecordingInstant* copy = nullptr;
        if (zone && zone->m_pCopyObject) {
            copy = static_cast<RecordingInstant*>(zone->m_pCopyObject);
        } else {
            copy = new RecordingInstant(log_, name_ + "'");
            zone = newZone = new g2d::GxZone(copy);
        }
        g2d::GxActionInstant::copyWithZone(zone);
        delete newZone;
        return copy;
    }
    void startWithTarget(g2d::GxNode* target) override
    {
        g2d::GxActionInstant::startWithTarget(target);
        log_->add(name_ + ".start");
    }
    void update(float t) override { log_->add(name_ + ".update", t); }
    void stop() override
    {
        log_->add(name_ + ".stop");
        g2d::GxActionInstant::stop();
    }

private:
    vytest::EventLog* log_;
    std::string name_;
};

// The selector target of the call-function tests: logs each call with the node and the argument
// it was given.
class Callee : public g2d::GxObject {
public:
    explicit Callee(vytest::EventLog* log) : log_(log) {}
    void called() { log_->add("callee.called"); }
    void calledWithNode(g2d::GxNode* node)
    {
        log_->add("callee.node");
        lastNode = node;
    }
    void calledWithNodeAndData(g2d::GxNode* node, void* data)
    {
        log_->add("callee.nodeData");
        lastNode = node;
        lastData = data;
    }
    void calledWithObject(g2d::GxObject* object)
    {
        log_->add("callee.object");
        lastObject = object;
    }

    g2d::GxNode* lastNode = nullptr;
    void* lastData = nullptr;
    g2d::GxObject* lastObject = nullptr;

private:
    vytest::EventLog* log_;
};

}  // namespace actiontest
