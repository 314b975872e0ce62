// A label menu item whose label is a text drawn from a character-map image.
#pragma once

#include "engine/menu_nodes/GxMenuItemLabel.h"

namespace g2d {

class GxMenuItemAtlasFont : public GxMenuItemLabel {
public:
    GxMenuItemAtlasFont() {}
    ~GxMenuItemAtlasFont() override;

    static GxMenuItemAtlasFont* create(const char* value, const char* charMapFile, int itemWidth, int itemHeight,
                                       char startCharMap);
    static GxMenuItemAtlasFont* create(const char* value, const char* charMapFile, int itemWidth, int itemHeight,
                                       char startCharMap, GxObject* target, MenuItemSelector selector);
    // A character-map label of the text (an image that cannot be loaded gives an empty label).
    // Always true.
    bool initWithString(const char* value, const char* charMapFile, int itemWidth, int itemHeight,
                        char startCharMap, GxObject* target, MenuItemSelector selector);
};

}  // namespace g2d
