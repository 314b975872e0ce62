// Shared by the menu tests: a 480 x 320 window on the shared director, a fresh touch dispatcher
// installed there, touch locations taken as GL points unchanged, items that log what reaches
// them ("A:selected", "A:unselected", "A:activated"), and a target for the items' selectors.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/director/GxDirector.h"
#include "engine/director/GxDispatchers.h"
#include "engine/input/GxTouch.h"
#include "engine/menu_nodes/GxMenuItem.h"
#include "tests/engine/scene/SceneTestFixture.h"

namespace g2d {
struct GxDirectorTestAccess {
    static void setWinSize(GxDirector* d, float w, float h) { d->m_obWinSizeInPoints = GxSize(w, h); }
};
}  // namespace g2d

namespace menutest {

using Log = std::vector<std::string>;

class LoggedItem : public g2d::GxMenuItem {
public:
    LoggedItem(Log* log, std::string name, float w = 100.0f, float h = 40.0f) : log_(log), name_(std::move(name))
    {
        initWithTarget(nullptr, nullptr);
        setContentSize(g2d::GxSize(w, h));
        autorelease();
    }
    void selected() override
    {
        log_->push_back(name_ + ":selected");
        GxMenuItem::selected();
    }
    void unselected() override
    {
        log_->push_back(name_ + ":unselected");
        GxMenuItem::unselected();
    }
    void activate() override
    {
        if (isEnabled())
            log_->push_back(name_ + ":activated");
        GxMenuItem::activate();
    }

private:
    Log* log_;
    std::string name_;
};

// Records each call of its selector with what it sees at that moment.
class Target : public g2d::GxObject {
public:
    void hit(g2d::GxObject* sender)
    {
        senders.push_back(sender);
        if (onHit)
            onHit(sender);
    }
    std::vector<g2d::GxObject*> senders;
    std::function<void(g2d::GxObject*)> onHit;
};

class MenuTest : public scenetest::SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        director = g2d::GxDirector::sharedDirector();
        savedWin = director->getWinSize();
        g2d::GxDirectorTestAccess::setWinSize(director, 480.0f, 320.0f);
        savedConverter = g2d::GxTouch::getLocationConverter();
        g2d::GxTouch::setLocationConverter(nullptr);
        dispatcher = new g2d::GxTouchDispatcher();
        dispatcher->init();
        director->setTouchDispatcher(dispatcher);
        dispatcher->release();
    }
    void TearDown() override
    {
        dispatcher->removeAllDelegates();
        g2d::GxTouch::setLocationConverter(savedConverter);
        g2d::GxDirectorTestAccess::setWinSize(director, savedWin.width, savedWin.height);
        SceneTest::TearDown();
    }

    g2d::GxDirector* director = nullptr;
    g2d::GxTouchDispatcher* dispatcher = nullptr;
    g2d::GxSize savedWin;
    g2d::GxTouchLocationConverter savedConverter = nullptr;
};

}  // namespace menutest
