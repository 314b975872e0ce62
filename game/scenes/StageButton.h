// One stage of the stage select: its picture's base name, whether it is locked, and the menu item
// that shows it. Main thread only.
#pragma once

#include <string>

#include "engine/menu_nodes/GxMenuItem.h"
#include "game/services/SceneHelper.h"

namespace g2d {
class GxMenuItemSprite;
}

class StageButton {
public:
    StageButton() = default;
    StageButton(const std::string& imageName, bool locked) : locked_(locked), imageName_(imageName) {}

    bool isLocked() const { return locked_; }
    void setLocked(bool locked) { locked_ = locked; }
    const std::string& imageName() const { return imageName_; }
    // A locked stage shows the lock (with its roll-over picture in the third sequel), falling
    // back on the stage's own picture; an unlocked one its roll-over item. Null without pictures.
    g2d::GxMenuItemSprite* createMenuItem(g2d::GxObject* target, g2d::MenuItemSelector selector);

private:
    bool locked_ = false;
    std::string imageName_;
    SceneHelper lookups_;
};
