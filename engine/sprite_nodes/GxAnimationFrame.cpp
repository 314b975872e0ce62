/*
 * Holds one animation step: a retained sprite frame, a delay-unit count and an optional retained
 * user-info dictionary. The two setters swap references, retaining the new object before releasing
 * the old and doing nothing when the same object is set again; the destructor releases whatever is
 * still held. copyWithZone duplicates both referenced objects, so a copied frame shares neither
 * with its source.
 */
#include "engine/sprite_nodes/GxAnimationFrame.h"

#include "engine/base/GxDictionary.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"

namespace g2d {

GxAnimationFrame::GxAnimationFrame() : m_pSpriteFrame(nullptr), m_fDelayUnits(0.0f), m_pUserInfo(nullptr) {}

GxAnimationFrame::~GxAnimationFrame()
{
    if (m_pSpriteFrame)
        m_pSpriteFrame->release();
    if (m_pUserInfo)
        m_pUserInfo->release();
}

bool GxAnimationFrame::initWithSpriteFrame(GxSpriteFrame* spriteFrame, float delayUnits, GxDictionary* userInfo)
{
    // Routing through the setters gives init the same retain and release handling as later
    // changes.
    setSpriteFrame(spriteFrame);
    setDelayUnits(delayUnits);
    setUserInfo(userInfo);
    return true;
}

void GxAnimationFrame::setSpriteFrame(GxSpriteFrame* spriteFrame)
{
    if (spriteFrame == m_pSpriteFrame)
        return;
    // Retaining before releasing keeps the incoming object alive if the old one held the only
    // reference to it.
    if (spriteFrame)
        spriteFrame->retain();
    if (m_pSpriteFrame)
        m_pSpriteFrame->release();
    m_pSpriteFrame = spriteFrame;
}

void GxAnimationFrame::setUserInfo(GxDictionary* userInfo)
{
    if (userInfo == m_pUserInfo)
        return;
    if (userInfo)
        userInfo->retain();
    if (m_pUserInfo)
        m_pUserInfo->release();
    m_pUserInfo = userInfo;
}

GxObject* GxAnimationFrame::copyWithZone(GxZone* zone)
{
    // A zone carrying an object fills that existing instance, as a derived class's copy does;
    // otherwise a new frame is made.
    GxAnimationFrame* copy = zone && zone->m_pCopyObject ? static_cast<GxAnimationFrame*>(zone->m_pCopyObject)
                                                          : new GxAnimationFrame();
    GxSpriteFrame* frame = nullptr;
    if (m_pSpriteFrame) {
        frame = static_cast<GxSpriteFrame*>(m_pSpriteFrame->copy());
        // Autoreleased because initWithSpriteFrame retains it; the reference from copy would
        // otherwise remain unbalanced.
        frame->autorelease();
    }
    GxDictionary* userInfo = nullptr;
    if (m_pUserInfo) {
        // Null when a value cannot be copied; the copy then carries no user info.
        userInfo = static_cast<GxDictionary*>(m_pUserInfo->copy());
        if (userInfo)
            userInfo->autorelease();
    }
    // Both copies may be null here, which init accepts; the delay units are copied as a plain
    // value.
    copy->initWithSpriteFrame(frame, m_fDelayUnits, userInfo);
    return copy;
}

}  // namespace g2d
