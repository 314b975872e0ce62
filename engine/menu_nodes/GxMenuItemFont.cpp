/*
 * A label menu item that renders its text with GxLabelTTF. Each item copies the class-wide default
 * name and size in initWithString, so changing the defaults later leaves existing items alone.
 * setItemFontSize and setItemFontName rebuild the label from its current text.
 */
#include "engine/menu_nodes/GxMenuItemFont.h"

#include "engine/label_nodes/GxLabelTTF.h"

namespace g2d {

namespace {
unsigned int s_defaultFontSize = 32;
std::string& defaultFontName()
{
    // Built on first use, so it exists even when read during the static initialisation of another
    // file.
    static std::string name = "Marker Felt";
    return name;
}
}  // namespace

GxMenuItemFont::GxMenuItemFont() : m_uFontSize(0) {}

GxMenuItemFont::~GxMenuItemFont() {}

void GxMenuItemFont::setDefaultFontSize(unsigned int size)
{
    s_defaultFontSize = size;
}

unsigned int GxMenuItemFont::getDefaultFontSize()
{
    return s_defaultFontSize;
}

void GxMenuItemFont::setDefaultFontName(const char* name)
{
    // A null name is stored as an empty string, and the same holds for setItemFontName.
    defaultFontName() = name ? name : "";
}

const char* GxMenuItemFont::getDefaultFontName()
{
    return defaultFontName().c_str();
}

GxMenuItemFont* GxMenuItemFont::create(const char* value)
{
    return create(value, nullptr, nullptr);
}

GxMenuItemFont* GxMenuItemFont::create(const char* value, GxObject* target, MenuItemSelector selector)
{
    GxMenuItemFont* item = new GxMenuItemFont();
    item->initWithString(value, target, selector);
    item->autorelease();
    return item;
}

bool GxMenuItemFont::initWithString(const char* value, GxObject* target, MenuItemSelector selector)
{
    m_strFontName = defaultFontName();
    m_uFontSize = s_defaultFontSize;
    GxLabelTTF* label = GxLabelTTF::create(value, m_strFontName.c_str(), static_cast<float>(m_uFontSize));
    initWithLabel(label, target, selector);
    return true;
}

void GxMenuItemFont::setItemFontSize(unsigned int size)
{
    m_uFontSize = size;
    rebuildLabel();
}

void GxMenuItemFont::setItemFontName(const char* name)
{
    m_strFontName = name ? name : "";
    rebuildLabel();
}

void GxMenuItemFont::rebuildLabel()
{
    // When the current label is not a GxLabelProtocol its text cannot be read, and the new label
    // starts empty.
    GxLabelProtocol* current = dynamic_cast<GxLabelProtocol*>(m_pLabel);
    const std::string text = current ? current->getString() : "";
    setLabel(GxLabelTTF::create(text.c_str(), m_strFontName.c_str(), static_cast<float>(m_uFontSize)));
}

}  // namespace g2d
