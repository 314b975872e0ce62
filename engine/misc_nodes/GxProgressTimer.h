// Shows part of a sprite as a pie slice: from 12 o'clock, clockwise around a midpoint, the share
// of the sprite shown is the percentage. The timer does not draw the sprite; it cuts a triangle
// fan out of the sprite's quad (positions, texture coordinates, colour) and draws that with the
// sprite's texture. Only the radial kind exists. Main thread only.
#pragma once

#include <vector>

#include "engine/base/GxGeometry.h"
#include "engine/renderer/GxTypes.h"
#include "engine/scene/GxNodeRGBA.h"

namespace g2d {

class GxSprite;

enum GxProgressTimerType {
    kGxProgressTimerTypeRadial = 0,
};

class GxProgressTimer : public GxNodeRGBA {
public:
    GxProgressTimer();
    ~GxProgressTimer() override;

    // Null on failure.
    static GxProgressTimer* create(GxSprite* sprite);
    // Percentage 0 (nothing to draw yet), anchor (0.5, 0.5), midpoint (0.5, 0.5), bar change
    // rate (1, 1), the sprite, the position-texture-colour program.
    bool initWithSprite(GxSprite* sprite);

    void draw() override;

    // Stored only.
    virtual GxPoint getMidpoint() { return m_tMidpoint; }
    // Clamped to the unit square; the fan is rebuilt at the next change of percentage.
    virtual void setMidpoint(const GxPoint& midpoint);
    virtual GxPoint getBarChangeRate() { return m_tBarChangeRate; }
    virtual void setBarChangeRate(const GxPoint& barChangeRate) { m_tBarChangeRate = barChangeRate; }

    GxProgressTimerType getType() const { return m_eType; }
    float getPercentage() const { return m_fPercentage; }
    // A different value is clamped to 0..100 and rebuilds the fan; an equal one changes nothing.
    void setPercentage(float percentage);
    GxSprite* getSprite() const { return m_pSprite; }
    // A new sprite (retained) gives the timer its content size and drops the fan until the next
    // change of percentage.
    void setSprite(GxSprite* sprite);
    bool isReverseDirection() const { return m_bReverseDirection; }

    // The fan: midpoint, 12 o'clock, the corners passed, the hit point.
    int getVertexCount() const { return m_nVertexDataCount; }
    const _gxTexturedVertex2D* getVertexData() const
    {
        return m_pVertexData.empty() ? nullptr : m_pVertexData.data();
    }

protected:
    // Unit point of the sprite to position and to texture coordinates, from the sprite's quad.
    _gxTex2F textureCoordFromAlphaPoint(GxPoint alpha);
    _gxVertex2F vertexFromAlphaPoint(GxPoint alpha);
    // Corners of the unit square clockwise from the top right; (0, 0) past the fourth.
    GxPoint boundaryTexCoord(char index);
    void updateProgress();
    void updateRadial();
    void updateColor();

    GxProgressTimerType m_eType;
    float m_fPercentage;
    GxSprite* m_pSprite;  // retained
    int m_nVertexDataCount;
    std::vector<_gxTexturedVertex2D> m_pVertexData;
    GxPoint m_tMidpoint;
    GxPoint m_tBarChangeRate;
    bool m_bReverseDirection;
};

}  // namespace g2d
