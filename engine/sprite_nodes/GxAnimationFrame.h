// One step of an animation: a sprite frame, how many delay units it lasts and optional user data
// carried with it.
#pragma once

#include "engine/base/GxObject.h"

namespace g2d {

class GxDictionary;
class GxSpriteFrame;

class GxAnimationFrame : public GxObject {
public:
    GxAnimationFrame();
    ~GxAnimationFrame() override;

    // The user info may be null. True.
    bool initWithSpriteFrame(GxSpriteFrame* spriteFrame, float delayUnits, GxDictionary* userInfo);

    virtual GxSpriteFrame* getSpriteFrame() { return m_pSpriteFrame; }
    virtual void setSpriteFrame(GxSpriteFrame* spriteFrame);
    virtual float getDelayUnits() { return m_fDelayUnits; }
    virtual void setDelayUnits(float delayUnits) { m_fDelayUnits = delayUnits; }
    virtual GxDictionary* getUserInfo() { return m_pUserInfo; }
    virtual void setUserInfo(GxDictionary* userInfo);

    // Copies of the sprite frame and the user info; not autoreleased.
    GxObject* copyWithZone(GxZone* zone) override;

private:
    GxSpriteFrame* m_pSpriteFrame;  // retained
    float m_fDelayUnits;
    GxDictionary* m_pUserInfo;  // retained
};

}  // namespace g2d
