// A sprite menu item whose images are loaded from image files, or replaced from sprite frames.
// A file that cannot be loaded gives no image for that state.
#pragma once

#include "engine/menu_nodes/GxMenuItemSprite.h"

namespace g2d {

class GxSpriteFrame;

class GxMenuItemImage : public GxMenuItemSprite {
public:
    GxMenuItemImage() {}
    ~GxMenuItemImage() override;

    static GxMenuItemImage* create();
    static GxMenuItemImage* create(const char* normalImage, const char* selectedImage);
    static GxMenuItemImage* create(const char* normalImage, const char* selectedImage, const char* disabledImage);
    static GxMenuItemImage* create(const char* normalImage, const char* selectedImage, GxObject* target,
                                   MenuItemSelector selector);
    static GxMenuItemImage* create(const char* normalImage, const char* selectedImage, const char* disabledImage,
                                   GxObject* target, MenuItemSelector selector);

    // No files, no target.
    bool init() override;
    // Each name (null: no image) loaded as a sprite. Always true.
    bool initWithNormalImage(const char* normalImage, const char* selectedImage, const char* disabledImage,
                             GxObject* target, MenuItemSelector selector);

    // A new sprite of the frame into the matching place.
    void setNormalSpriteFrame(GxSpriteFrame* frame);
    void setSelectedSpriteFrame(GxSpriteFrame* frame);
    void setDisabledSpriteFrame(GxSpriteFrame* frame);
};

}  // namespace g2d
