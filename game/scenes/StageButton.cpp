/*
 * Builds the menu item for one stage. An unlocked stage gets its own roll-over item. A locked one
 * gets the lock picture, as a roll-over item only for game id 10, and falls back on its own
 * picture when the lock cannot be built.
 */
#include "game/scenes/StageButton.h"

#include "Emulator/config/AppConfig.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"

using namespace g2d;

GxMenuItemSprite* StageButton::createMenuItem(GxObject* target, MenuItemSelector selector) {
    if (!locked_) return lookups_.createRolloverMenuItem(imageName_.c_str(), target, selector);
    GxMenuItemSprite* item = AppConfig::getInstance()->getGameId() == 10
                                 ? lookups_.createRolloverMenuItem("vignette_arbo_lock", target, selector)
                                 : lookups_.createMenuItem("vignette_arbo_lock", target, selector);
    return item ? item : lookups_.createMenuItem(imageName_.c_str(), target, selector);
}
