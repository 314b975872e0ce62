// A label menu item whose label is a text in a system font. The class-wide default name and
// size apply to the items created after they are set. "Marker Felt" is not installed here: the
// text layer falls back to "Arial".
#pragma once

#include <string>

#include "engine/menu_nodes/GxMenuItemLabel.h"

namespace g2d {

class GxMenuItemFont : public GxMenuItemLabel {
public:
    // Size 0, empty name.
    GxMenuItemFont();
    ~GxMenuItemFont() override;

    static void setDefaultFontSize(unsigned int size);
    static unsigned int getDefaultFontSize();
    static void setDefaultFontName(const char* name);
    static const char* getDefaultFontName();

    static GxMenuItemFont* create(const char* value);
    static GxMenuItemFont* create(const char* value, GxObject* target, MenuItemSelector selector);
    // A text label in the default font name and size. Always true.
    bool initWithString(const char* value, GxObject* target, MenuItemSelector selector);

    // Store the value and render the label again (the disabled colour is not applied to it).
    void setItemFontSize(unsigned int size);
    unsigned int getItemFontSize() const { return m_uFontSize; }
    void setItemFontName(const char* name);
    const char* getItemFontName() const { return m_strFontName.c_str(); }

protected:
    void rebuildLabel();

    unsigned int m_uFontSize;
    std::string m_strFontName;
};

}  // namespace g2d
