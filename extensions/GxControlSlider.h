// A horizontal slider: a background track, a progress bar filling the track from its left end up
// to the thumb, and a thumb the player drags. The value is clamped to its range when set; values
// from touches are also clamped to the allowed range. Value-changed is sent whenever the value is
// set, also when it did not change. Main thread only.
#pragma once

#include "extensions/GxControl.h"

namespace g2d {

class GxSprite;

namespace extension {

class GxControlSlider : public GxControl {
public:
    GxControlSlider();
    // Releases the three sprites.
    ~GxControlSlider() override;

    // Sprites from the three image files; null (the object deleted) when an image cannot be
    // loaded or initialisation fails.
    static GxControlSlider* create(const char* bgFile, const char* progressFile, const char* thumbFile);
    static GxControlSlider* create(GxSprite* backgroundSprite, GxSprite* progressSprite, GxSprite* thumbSprite);

    bool gxTouchBegan(GxTouch* touch, GxEvent* event) override;
    void gxTouchMoved(GxTouch* touch, GxEvent* event) override;
    void gxTouchEnded(GxTouch* touch, GxEvent* event) override;
    // The base's, then the thumb at opacity 255 or 128.
    void setEnabled(bool enabled) override;
    // Moves the thumb to the value and cuts the progress bar at it; nothing until all three
    // sprites are set.
    void needsLayout() override;
    // The bounding box in the parent's space widened by half the thumb at each end, edges included.
    bool isTouchInside(GxTouch* touch) override;

    virtual float getValue() { return m_value; }
    virtual void setValue(float value);
    virtual float getMinimumValue() { return m_minimumValue; }
    // Also the minimum allowed value; keeps the maximum above; re-applies the value.
    virtual void setMinimumValue(float minimumValue);
    virtual float getMaximumValue() { return m_maximumValue; }
    // Also the maximum allowed value; keeps the minimum below; re-applies the value.
    virtual void setMaximumValue(float maximumValue);
    virtual float getMinimumAllowedValue() { return m_minimumAllowedValue; }
    virtual void setMinimumAllowedValue(float value) { m_minimumAllowedValue = value; }
    virtual float getMaximumAllowedValue() { return m_maximumAllowedValue; }
    virtual void setMaximumAllowedValue(float value) { m_maximumAllowedValue = value; }
    virtual GxSprite* getThumbSprite() { return m_thumbSprite; }
    virtual void setThumbSprite(GxSprite* sprite);
    virtual GxSprite* getProgressSprite() { return m_progressSprite; }
    virtual void setProgressSprite(GxSprite* sprite);
    virtual GxSprite* getBackgroundSprite() { return m_backgroundSprite; }
    virtual void setBackgroundSprite(GxSprite* sprite);
    // Range 0..1, value 0. False when a sprite is missing or the base fails.
    virtual bool initWithSprites(GxSprite* backgroundSprite, GxSprite* progressSprite, GxSprite* thumbSprite);

    // The touch in the slider's space, x kept on the track.
    GxPoint locationFromTouch(GxTouch* touch);
    // The value under an x on the track, clamped to the allowed range (its minimum winning).
    float valueForLocation(GxPoint location);

protected:
    void sliderBegan(GxPoint location);
    void sliderMoved(GxPoint location);
    void sliderEnded(GxPoint location);

    float m_value;
    float m_minimumValue;
    float m_maximumValue;
    float m_minimumAllowedValue;
    float m_maximumAllowedValue;
    GxSprite* m_thumbSprite;       // retained
    GxSprite* m_progressSprite;    // retained
    GxSprite* m_backgroundSprite;  // retained
};

}  // namespace extension
}  // namespace g2d
