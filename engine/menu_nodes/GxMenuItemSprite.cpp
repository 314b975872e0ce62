/*
 * A menu item built from up to three image children: normal, selected and disabled. It shows
 * exactly the one that fits its state. Each setter passes through replaceImage, which adds the new
 * node under its tag, removes the old one with cleanup and updates the field. It then calls
 * refreshImageVisibility, which chooses the image from the enabled flag. The item takes its
 * content size from the normal image. selected and unselected swap the normal and selected images
 * only while a normal image exists. The opacity-modify-RGB setting is ignored and always reads
 * false.
 */
#include "engine/menu_nodes/GxMenuItemSprite.h"

namespace g2d {

namespace {
// Sets visibility and does nothing for a null node, so a missing image needs no check.
void show(GxNode* node, bool visible)
{
    if (node)
        node->setVisible(visible);
}
}  // namespace

GxMenuItemSprite::GxMenuItemSprite() : m_pNormalImage(nullptr), m_pSelectedImage(nullptr), m_pDisabledImage(nullptr)
{
}

GxMenuItemSprite::~GxMenuItemSprite() {}

GxMenuItemSprite* GxMenuItemSprite::create(GxNode* normalSprite, GxNode* selectedSprite, GxNode* disabledSprite)
{
    // Neither a target nor a selector.
    return create(normalSprite, selectedSprite, disabledSprite, nullptr, nullptr);
}

GxMenuItemSprite* GxMenuItemSprite::create(GxNode* normalSprite, GxNode* selectedSprite, GxObject* target,
                                           MenuItemSelector selector)
{
    // No disabled image.
    return create(normalSprite, selectedSprite, nullptr, target, selector);
}

GxMenuItemSprite* GxMenuItemSprite::create(GxNode* normalSprite, GxNode* selectedSprite, GxNode* disabledSprite,
                                           GxObject* target, MenuItemSelector selector)
{
    GxMenuItemSprite* item = new GxMenuItemSprite();
    // The init result is not checked because it always returns true.
    item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, target, selector);
    item->autorelease();
    return item;
}

bool GxMenuItemSprite::initWithNormalSprite(GxNode* normalSprite, GxNode* selectedSprite, GxNode* disabledSprite,
                                            GxObject* target, MenuItemSelector selector)
{
    initWithTarget(target, selector);
    // The normal image is set first, because the two later setters refuse any node equal to it.
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    if (m_pNormalImage)
        setContentSize(m_pNormalImage->getContentSize());
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void GxMenuItemSprite::replaceImage(GxNode*& place, GxNode* image, int tag)
{
    // The image is added before the old one is removed. Callers exclude passing the node already
    // in the place, since removing it would drop the node just added.
    if (image) {
        addChild(image, 0, tag);
        image->setAnchorPoint(GxPoint(0.0f, 0.0f));
    }
    if (place)
        removeChild(place, true);
    // place refers to one of the three fields, so this stores the new node in that member.
    place = image;
}

GxNode* GxMenuItemSprite::getNormalImage()
{
    return m_pNormalImage;
}

void GxMenuItemSprite::setNormalImage(GxNode* image)
{
    // The same node, or null while there is no normal image, changes nothing.
    if (image == m_pNormalImage)
        return;
    replaceImage(m_pNormalImage, image, kGxNormalTag);
    // A null image keeps the size of the image it removed.
    if (m_pNormalImage)
        setContentSize(m_pNormalImage->getContentSize());
    // The new image starts shown or hidden to match the enabled state.
    refreshImageVisibility();
}

GxNode* GxMenuItemSprite::getSelectedImage()
{
    return m_pSelectedImage;
}

void GxMenuItemSprite::setSelectedImage(GxNode* image)
{
    // The image already in the place would be added a second time.
    if (image == m_pNormalImage || (image && image == m_pSelectedImage))
        return;
    replaceImage(m_pSelectedImage, image, kGxSelectedTag);
    refreshImageVisibility();
}

GxNode* GxMenuItemSprite::getDisabledImage()
{
    return m_pDisabledImage;
}

void GxMenuItemSprite::setDisabledImage(GxNode* image)
{
    // The same rules as for the selected place apply.
    if (image == m_pNormalImage || (image && image == m_pDisabledImage))
        return;
    replaceImage(m_pDisabledImage, image, kGxDisableTag);
    refreshImageVisibility();
}

void GxMenuItemSprite::refreshImageVisibility()
{
    // While enabled, only the normal image is shown.
    if (m_bEnabled) {
        show(m_pNormalImage, true);
        show(m_pSelectedImage, false);
        show(m_pDisabledImage, false);
    } else if (m_pDisabledImage) {
        show(m_pNormalImage, false);
        show(m_pSelectedImage, false);
        show(m_pDisabledImage, true);
    } else {
        // While disabled without a disabled image, the normal image stands in.
        show(m_pNormalImage, true);
        show(m_pSelectedImage, false);
    }
}

void GxMenuItemSprite::selected()
{
    // The base selection runs first.
    GxMenuItem::selected();
    // Without a normal image, no visibility changes, not even the selected image's.
    if (!m_pNormalImage)
        return;
    show(m_pDisabledImage, false);
    // With a selected image, it replaces the normal one. Otherwise the normal image stays shown as
    // the selected look.
    if (m_pSelectedImage) {
        m_pNormalImage->setVisible(false);
        m_pSelectedImage->setVisible(true);
    } else {
        m_pNormalImage->setVisible(true);
    }
}

void GxMenuItemSprite::unselected()
{
    GxMenuItem::unselected();
    if (!m_pNormalImage)
        return;
    // The normal image returns and the other two are hidden.
    m_pNormalImage->setVisible(true);
    show(m_pSelectedImage, false);
    show(m_pDisabledImage, false);
}

void GxMenuItemSprite::setEnabled(bool enabled)
{
    // An equal state reaches neither the base nor the visibility update.
    if (m_bEnabled == enabled)
        return;
    GxMenuItem::setEnabled(enabled);
    refreshImageVisibility();
}

// The value is ignored.
void GxMenuItemSprite::setOpacityModifyRGB(bool) {}

bool GxMenuItemSprite::isOpacityModifyRGB()
{
    // Always false, whatever was set.
    return false;
}

}  // namespace g2d
