/*
 * A label menu item whose label is a GxLabelAtlas built from the text and a character-map image.
 * Both create forms funnel into initWithString and return the item autoreleased.
 */
#include "engine/menu_nodes/GxMenuItemAtlasFont.h"

#include "engine/label_nodes/GxLabelAtlas.h"

namespace g2d {

GxMenuItemAtlasFont::~GxMenuItemAtlasFont() {}

GxMenuItemAtlasFont* GxMenuItemAtlasFont::create(const char* value, const char* charMapFile, int itemWidth,
                                                 int itemHeight, char startCharMap)
{
    return create(value, charMapFile, itemWidth, itemHeight, startCharMap, nullptr, nullptr);
}

GxMenuItemAtlasFont* GxMenuItemAtlasFont::create(const char* value, const char* charMapFile, int itemWidth,
                                                 int itemHeight, char startCharMap, GxObject* target,
                                                 MenuItemSelector selector)
{
    GxMenuItemAtlasFont* item = new GxMenuItemAtlasFont();
    item->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, target, selector);
    item->autorelease();
    return item;
}

bool GxMenuItemAtlasFont::initWithString(const char* value, const char* charMapFile, int itemWidth, int itemHeight,
                                         char startCharMap, GxObject* target, MenuItemSelector selector)
{
    GxLabelAtlas* label = new GxLabelAtlas();
    // The integer sizes and start character are cast to the unsigned types the label takes.
    // Neither the label's init result nor that of initWithLabel is checked, so initWithString
    // returns true whatever they do.
    label->initWithStringAndCharMapFile(value, charMapFile, static_cast<unsigned int>(itemWidth),
                                        static_cast<unsigned int>(itemHeight),
                                        static_cast<unsigned char>(startCharMap));
    label->autorelease();
    initWithLabel(label, target, selector);
    return true;
}

}  // namespace g2d
