// A timed sequence of sprite frames: each frame lasts a number of delay units, one unit lasts the
// delay per unit in seconds; the sequence runs the given number of loops and may give the sprite
// its former frame back at the end. An animation keeps its own copies of the frames it is given.
#pragma once

#include <cstdint>

#include "engine/base/GxObject.h"

namespace g2d {

class GxArray;

class GxAnimation : public GxObject {
public:
    GxAnimation();
    ~GxAnimation() override;

    // Null only for a null array.
    static GxAnimation* create(GxArray* animationFrames, float delayPerUnit, uint32_t loops);
    // Copies every frame (and its sprite frame) and adds up their delay units. False for null.
    bool initWithAnimationFrames(GxArray* animationFrames, float delayPerUnit, uint32_t loops);

    virtual float getTotalDelayUnits() { return m_fTotalDelayUnits; }
    virtual float getDelayPerUnit() { return m_fDelayPerUnit; }
    virtual void setDelayPerUnit(float delayPerUnit) { m_fDelayPerUnit = delayPerUnit; }
    // Seconds: total delay units × delay per unit.
    virtual float getDuration() { return m_fTotalDelayUnits * m_fDelayPerUnit; }
    virtual GxArray* getFrames() { return m_pFrames; }
    virtual void setFrames(GxArray* frames);
    virtual bool getRestoreOriginalFrame() { return m_bRestoreOriginalFrame; }
    virtual void setRestoreOriginalFrame(bool restore) { m_bRestoreOriginalFrame = restore; }
    virtual uint32_t getLoops() { return m_uLoops; }
    virtual void setLoops(uint32_t loops) { m_uLoops = loops; }

    // Not autoreleased.
    GxObject* copyWithZone(GxZone* zone) override;

private:
    float m_fTotalDelayUnits;
    float m_fDelayPerUnit;
    GxArray* m_pFrames;  // retained
    bool m_bRestoreOriginalFrame;
    uint32_t m_uLoops;
};

}  // namespace g2d
