/*
 * A sprite menu item whose images come from file names or sprite frames. Every create overload
 * funnels into the five-argument one, which deletes the item if initWithNormalImage fails and
 * otherwise returns it autoreleased. Each file becomes a sprite through spriteOfFile, and the
 * three sprites go to initWithNormalSprite. The sprite-frame setters each build a fresh sprite and
 * hand it to the matching image setter.
 */
#include "engine/menu_nodes/GxMenuItemImage.h"

#include "engine/sprite_nodes/GxSprite.h"

namespace g2d {

namespace {
GxNode* spriteOfFile(const char* file)
{
    // A null name skips loading and gives no sprite for that state.
    return file ? GxSprite::createWithFile(file) : nullptr;
}
}  // namespace

GxMenuItemImage::~GxMenuItemImage() {}

GxMenuItemImage* GxMenuItemImage::create()
{
    GxMenuItemImage* item = new GxMenuItemImage();
    if (!item->init()) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

GxMenuItemImage* GxMenuItemImage::create(const char* normalImage, const char* selectedImage)
{
    return create(normalImage, selectedImage, nullptr, nullptr, nullptr);
}

GxMenuItemImage* GxMenuItemImage::create(const char* normalImage, const char* selectedImage,
                                         const char* disabledImage)
{
    return create(normalImage, selectedImage, disabledImage, nullptr, nullptr);
}

GxMenuItemImage* GxMenuItemImage::create(const char* normalImage, const char* selectedImage, GxObject* target,
                                         MenuItemSelector selector)
{
    return create(normalImage, selectedImage, nullptr, target, selector);
}

GxMenuItemImage* GxMenuItemImage::create(const char* normalImage, const char* selectedImage,
                                         const char* disabledImage, GxObject* target, MenuItemSelector selector)
{
    GxMenuItemImage* item = new GxMenuItemImage();
    if (!item->initWithNormalImage(normalImage, selectedImage, disabledImage, target, selector)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool GxMenuItemImage::init()
{
    // With no files and no target, the result depends only on how initWithNormalSprite treats
    // three null sprites.
    return initWithNormalImage(nullptr, nullptr, nullptr, nullptr, nullptr);
}

bool GxMenuItemImage::initWithNormalImage(const char* normalImage, const char* selectedImage,
                                          const char* disabledImage, GxObject* target, MenuItemSelector selector)
{
    // This returns initWithNormalSprite's result, so a failure there makes create return null.
    return initWithNormalSprite(spriteOfFile(normalImage), spriteOfFile(selectedImage), spriteOfFile(disabledImage),
                                target, selector);
}

void GxMenuItemImage::setNormalSpriteFrame(GxSpriteFrame* frame)
{
    setNormalImage(GxSprite::createWithSpriteFrame(frame));
}

void GxMenuItemImage::setSelectedSpriteFrame(GxSpriteFrame* frame)
{
    setSelectedImage(GxSprite::createWithSpriteFrame(frame));
}

void GxMenuItemImage::setDisabledSpriteFrame(GxSpriteFrame* frame)
{
    setDisabledImage(GxSprite::createWithSpriteFrame(frame));
}

}  // namespace g2d
