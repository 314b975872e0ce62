// Fixtures of the touch tests: delegates that record what reaches them, and touches numbered in
// the order in which a touch set walks them.
#pragma once

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/GxObject.h"
#include "engine/base/GxSet.h"
#include "engine/input/GxTouch.h"
#include "engine/input/GxTouchDelegate.h"
#include "tests/engine/base/ObjectTestSupport.h"

namespace touchtest {

// A touch that counts its destruction.
class CountedTouch : public g2d::GxTouch {
public:
    explicit CountedTouch(int* destroyed) : destroyed_(destroyed) {}
    ~CountedTouch() override {
        if (destroyed_) ++*destroyed_;
    }

private:
    int* destroyed_;
};

// A layer-like delegate: logs "name:phase ids" for every call, claims the touch numbers in
// `claims` at began, and runs `hook` (phase, touch number or -1 for a set) after logging.
class Pad : public g2d::GxObject, public g2d::GxTouchDelegate {
public:
    Pad(std::vector<std::string>* log, std::string name, int* destroyed = nullptr)
        : log_(log), name_(std::move(name)), destroyed_(destroyed) {}
    ~Pad() override {
        if (destroyed_) ++*destroyed_;
    }

    bool gxTouchBegan(g2d::GxTouch* t, g2d::GxEvent*) override {
        one("began", t);
        return claims.count(t->getID()) != 0;
    }
    void gxTouchMoved(g2d::GxTouch* t, g2d::GxEvent*) override { one("moved", t); }
    void gxTouchEnded(g2d::GxTouch* t, g2d::GxEvent*) override { one("ended", t); }
    void gxTouchCancelled(g2d::GxTouch* t, g2d::GxEvent*) override { one("cancelled", t); }
    void gxTouchesBegan(g2d::GxSet* s, g2d::GxEvent*) override { many("Began", s); }
    void gxTouchesMoved(g2d::GxSet* s, g2d::GxEvent*) override { many("Moved", s); }
    void gxTouchesEnded(g2d::GxSet* s, g2d::GxEvent*) override { many("Ended", s); }
    void gxTouchesCancelled(g2d::GxSet* s, g2d::GxEvent*) override { many("Cancelled", s); }

    std::set<int> claims;
    std::function<void(const std::string& phase, int id)> hook;

private:
    void one(const char* phase, g2d::GxTouch* t) {
        log_->push_back(name_ + ":" + phase + " " + std::to_string(t->getID()));
        if (hook) hook(phase, t->getID());
    }
    void many(const char* phase, g2d::GxSet* s) {
        std::ostringstream out;
        out << name_ << ":" << phase;
        const char* sep = " ";
        for (g2d::GxObject* o : *s) {
            out << sep << static_cast<g2d::GxTouch*>(o)->getID();
            sep = ",";
        }
        log_->push_back(out.str());
        if (hook) hook(phase, -1);
    }

    std::vector<std::string>* log_;
    std::string name_;
    int* destroyed_;
};

// Touches 1..n, numbered in ascending address order (the order in which a set walks them).
class Touches {
public:
    explicit Touches(int n, int* destroyed = nullptr) {
        for (int i = 0; i < n; ++i) touches_.push_back(new CountedTouch(destroyed));
        std::sort(touches_.begin(), touches_.end());
        for (int i = 0; i < n; ++i) touches_[i]->setTouchInfo(i + 1, 10.0f * (i + 1), 20.0f * (i + 1));
    }
    ~Touches() {
        for (g2d::GxTouch* t : touches_) t->release();
    }
    g2d::GxTouch* operator[](int id) const { return touches_[id - 1]; }
    // A new set (one reference) of the given touches.
    g2d::GxSet* set(const std::vector<int>& ids) const {
        g2d::GxSet* s = new g2d::GxSet();
        for (int id : ids) s->addObject((*this)[id]);
        return s;
    }

private:
    std::vector<g2d::GxTouch*> touches_;
};

}  // namespace touchtest
