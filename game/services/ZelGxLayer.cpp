/*
 * Adds keyboard menu navigation to a layer. The layer joins the director's keyboard dispatcher in
 * onEnter and leaves it in onExit. Each key press is matched against player 1's keyboard bindings,
 * and a match moves, activates or backs out of the selection. The navigation table maps each
 * registered item to its neighbours. selected_ points into that table and counts only while
 * hasSelection_ is true. A move calls unselected on the old item and selected on the new one.
 */
#include "game/services/ZelGxLayer.h"

#include "engine/director/GxDirector.h"
#include "engine/input/GxKeyboardDispatcher.h"
#include "engine/menu_nodes/GxMenuItem.h"
#include "game/services/InputMapping.h"

using g2d::GxMenuItem;

// Starting at end() with hasSelection_ false means nothing is dereferenced before the first item
// is added.
ZelGxLayer::ZelGxLayer() : selected_(navigation_.end()) {}

ZelGxLayer::~ZelGxLayer() {
    navigation_.clear();
    hasSelection_ = false;
}

bool ZelGxLayer::init() { return g2d::GxLayer::init(); }

void ZelGxLayer::onEnter() {
    g2d::GxLayer::onEnter();
    // This comes after the base onEnter so that isRunning holds when setKeyboardEnabled checks it.
    setKeyboardEnabled(true);
}

void ZelGxLayer::onExit() {
    // This runs before the base onExit, while the layer still counts as running, so the delegate
    // really is removed.
    setKeyboardEnabled(false);
    g2d::GxLayer::onExit();
}

void ZelGxLayer::visit() { g2d::GxNode::visit(); }

bool ZelGxLayer::isKeyboardEnabled() { return keyboardEnabled_; }

void ZelGxLayer::setKeyboardEnabled(bool enabled) {
    if (enabled == keyboardEnabled_) return;
    keyboardEnabled_ = enabled;
    if (!isRunning()) return;
    g2d::GxKeyboardDispatcher* dispatcher = g2d::GxDirector::sharedDirector()->getKeyboardDispatcher();
    if (!dispatcher) return;
    if (enabled)
        dispatcher->addDelegate(this);
    else
        dispatcher->removeDelegate(this);
}

void ZelGxLayer::keyDown(int32_t keyCode) { handleMenuKey(keyCode, true); }

void ZelGxLayer::keyUp(int32_t keyCode) { handleMenuKey(keyCode, false); }

// Only presses act. A key bound to several buttons takes the first match in the order Up, Down,
// Left, Right, C, then Pause or D.
void ZelGxLayer::handleMenuKey(int keyCode, bool pressed) {
    if (!pressed) return;
    // Read afresh on every press, so that a rebinding takes effect at once.
    const auto& keys = InputMapping::getInstance()->bindings(0);
    auto table = keys.find(InputDeviceKind::Keyboard);
    if (table == keys.end()) return;
    auto bound = [&](int32_t button) {
        auto entry = table->second.find(button);
        return entry != table->second.end() && entry->second == keyCode;
    };
    if (bound(InputButton::Up))
        selectUp();
    else if (bound(InputButton::Down))
        selectDown();
    else if (bound(InputButton::Left))
        selectLeft();
    else if (bound(InputButton::Right))
        selectRight();
    else if (bound(InputButton::C))
        activateSelected();
    else if (bound(InputButton::Pause) || bound(InputButton::D))
        keyBackClicked();
}

// direction names one NavigationLinks member, so the four select methods share this lookup. A null
// neighbour leaves the selection unchanged.
void ZelGxLayer::moveAlong(GxMenuItem* NavigationLinks::*direction) {
    if (!hasSelection_) return;
    GxMenuItem* to = selected_->second.*direction;
    if (to) moveSelection(selected_->first, to);
}

void ZelGxLayer::selectDown() { moveAlong(&NavigationLinks::down); }

void ZelGxLayer::selectUp() { moveAlong(&NavigationLinks::up); }

void ZelGxLayer::selectLeft() { moveAlong(&NavigationLinks::left); }

void ZelGxLayer::selectRight() { moveAlong(&NavigationLinks::right); }

void ZelGxLayer::activateSelected() {
    if (hasSelection_) selected_->first->activate();
}

void ZelGxLayer::addNavigationItem(GxMenuItem* item, bool select, NavigationLinks links) {
    // Registering an item again replaces its links. Inserting into the map keeps selected_ valid.
    auto entry = navigation_.insert_or_assign(item, links).first;
    // The first item registered takes the selection even when select is false.
    if (select || navigation_.size() == 1) {
        selected_ = entry;
        hasSelection_ = true;
        item->selected();
    }
}

void ZelGxLayer::removeNavigationItem(GxMenuItem* item) {
    auto entry = navigation_.find(item);
    if (entry == navigation_.end()) return;
    // This is checked before erase, because erasing invalidates any iterator equal to entry.
    const bool wasSelected = hasSelection_ && selected_ == entry;
    navigation_.erase(entry);
    if (!wasSelected) return;
    // The lowest address takes the selection, without its highlight.
    hasSelection_ = !navigation_.empty();
    // With the table empty, begin() equals end(), which hasSelection_ being false keeps unread.
    selected_ = navigation_.begin();
}

bool ZelGxLayer::selectNavigationItem(GxMenuItem* item) {
    auto entry = navigation_.find(item);
    if (entry == navigation_.end()) return false;
    selected_ = entry;
    hasSelection_ = true;
    item->selected();
    return true;
}

void ZelGxLayer::moveSelection(GxMenuItem* from, GxMenuItem* to) {
    from->unselected();
    to->selected();
    // When to is not in the table, the lookup gives end() and no item stays selected.
    selected_ = navigation_.find(to);
    hasSelection_ = selected_ != navigation_.end();
}
