// A sprite that can outline one item of a controls layout: while highlighted it draws, over its
// picture, a blue outline of the item's size at its origin. Nothing places such buttons yet.
#pragma once

#include "engine/sprite_nodes/GxSprite.h"

struct LayoutItem;

class KeyConfigButton : public g2d::GxSprite {
public:
    // The item is not owned; it must outlive the button.
    explicit KeyConfigButton(const LayoutItem* item);
    ~KeyConfigButton() override;

    void draw() override;

    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    bool isHighlighted() const { return highlighted_; }
    const LayoutItem* layoutItem() const { return item_; }

private:
    const LayoutItem* item_;
    bool highlighted_ = false;
};
