/*
 * Draws the sprite, then, while highlighted and given an item, outlines in translucent blue a
 * rectangle the size of the item's destination rectangle, measured in this node's space and drawn
 * from its origin.
 */
#include "game/options/KeyConfigButton.h"

#include "engine/director/GxDirector.h"
#include "engine/renderer/GxDrawingPrimitives.h"
#include "game/services/ControlsLayout.h"

using namespace g2d;

KeyConfigButton::KeyConfigButton(const LayoutItem* item) : item_(item) {}

KeyConfigButton::~KeyConfigButton() = default;

void KeyConfigButton::draw() {
    GxSprite::draw();
    if (!highlighted_ || !item_) return;
    // The item's rectangle has its origin top left and y downwards, in window points.
    const float winH = GxDirector::sharedDirector()->getWinSize().height;
    const float x = item_->dstRect.x, y = item_->dstRect.y, w = item_->dstRect.w, h = item_->dstRect.h;
    // For example, with a window height of 640 and a rect at (100, 40) of 200 by 60, the corners
    // are window points (100, 600) and (300, 540), and an unscaled node at the origin gets a 200
    // by 60 box.
    const GxPoint first = convertToNodeSpace(GxPoint(x, winH - y));
    const GxPoint third = convertToNodeSpace(GxPoint(x + w, winH - (y + h)));
    const float width = third.x - first.x;
    const float height = first.y - third.y;
    drawPrimitiveColor4B(50, 100, 255, 150);
    const GxPoint corners[5] = {GxPoint(0, height), GxPoint(width, height), GxPoint(width, 0), GxPoint(0, 0),
                                GxPoint(0, height)};
    for (int i = 0; i < 4; i++) drawPrimitiveLine(corners[i], corners[i + 1]);
}
