// The base layer of the menu and option scenes and of the in-game scene: while on stage it turns
// player 1's keyboard bindings into menu moves, activation (C) and back (Pause or D), moving a
// highlight between registered menu items along a table of neighbours. Main thread only.
#pragma once

#include <map>

#include "engine/input/GxKeyboardDelegate.h"
#include "engine/scene/GxLayer.h"

namespace g2d {
class GxMenuItem;
}

// The neighbours of a registered item; null where there is none.
struct NavigationLinks {
    g2d::GxMenuItem* left = nullptr;
    g2d::GxMenuItem* right = nullptr;
    g2d::GxMenuItem* up = nullptr;
    g2d::GxMenuItem* down = nullptr;
};

class ZelGxLayer : public g2d::GxLayer, public g2d::GxKeyboardDelegate {
public:
    ZelGxLayer();
    ~ZelGxLayer() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void visit() override;

    virtual void selectDown();
    virtual void selectUp();
    virtual void selectLeft();
    virtual void selectRight();
    virtual void activateSelected();
    virtual bool isKeyboardEnabled();
    // Registers with the director's keyboard dispatcher only while on stage; the same value
    // twice does nothing.
    virtual void setKeyboardEnabled(bool enabled);
    void keyDown(int32_t keyCode) override;
    void keyUp(int32_t keyCode) override;
    virtual void handleMenuKey(int keyCode, bool pressed);
    // Items are neither retained nor released: the scene keeps them alive.
    virtual void addNavigationItem(g2d::GxMenuItem* item, bool select, NavigationLinks links);
    virtual void removeNavigationItem(g2d::GxMenuItem* item);
    virtual bool selectNavigationItem(g2d::GxMenuItem* item);
    virtual void moveSelection(g2d::GxMenuItem* from, g2d::GxMenuItem* to);

    // The selected item, or null.
    g2d::GxMenuItem* selectedNavigationItem() const { return hasSelection_ ? selected_->first : nullptr; }

private:
    using Table = std::map<g2d::GxMenuItem*, NavigationLinks>;

    void moveAlong(g2d::GxMenuItem* NavigationLinks::*direction);

    bool keyboardEnabled_ = false;
    Table navigation_;
    Table::iterator selected_;
    bool hasSelection_ = false;
};
