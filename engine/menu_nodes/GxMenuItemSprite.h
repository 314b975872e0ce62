// A menu item of three image nodes: normal (tag 1), selected (tag 2) and disabled (tag 3),
// children at z order 0 anchored at their corners; the item takes the normal image's size.
// Any of them may be absent. Main thread only.
#pragma once

#include "engine/menu_nodes/GxMenuItem.h"

namespace g2d {

enum {
    kGxNormalTag = 1,
    kGxSelectedTag = 2,
    kGxDisableTag = 3,
};

class GxMenuItemSprite : public GxMenuItem {
public:
    GxMenuItemSprite();
    ~GxMenuItemSprite() override;

    static GxMenuItemSprite* create(GxNode* normalSprite, GxNode* selectedSprite, GxNode* disabledSprite);
    static GxMenuItemSprite* create(GxNode* normalSprite, GxNode* selectedSprite, GxObject* target,
                                    MenuItemSelector selector);
    static GxMenuItemSprite* create(GxNode* normalSprite, GxNode* selectedSprite, GxNode* disabledSprite,
                                    GxObject* target, MenuItemSelector selector);
    // Colour and opacity cascade. Always true.
    bool initWithNormalSprite(GxNode* normalSprite, GxNode* selectedSprite, GxNode* disabledSprite,
                              GxObject* target, MenuItemSelector selector);

    // The selected image instead of the normal one while there is a normal image.
    void selected() override;
    void unselected() override;
    // A change shows the disabled image (else the normal one) or the normal one.
    void setEnabled(bool enabled) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

    virtual GxNode* getNormalImage();
    // A new image replaces the old (removed with cleanup) and gives the item its size; null
    // removes the old image and keeps the size.
    virtual void setNormalImage(GxNode* image);
    virtual GxNode* getSelectedImage();
    // The normal image, or the image already in this place, changes nothing.
    virtual void setSelectedImage(GxNode* image);
    virtual GxNode* getDisabledImage();
    virtual void setDisabledImage(GxNode* image);
    // Enabled: the normal image; disabled: the disabled image, else the normal one.
    virtual void refreshImageVisibility();

protected:
    // Puts the image in a place (one of the three fields) under a tag.
    void replaceImage(GxNode*& place, GxNode* image, int tag);

    GxNode* m_pNormalImage;    // a child
    GxNode* m_pSelectedImage;  // a child
    GxNode* m_pDisabledImage;  // a child
};

}  // namespace g2d
