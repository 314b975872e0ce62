// The saturation-brightness square of the colour picker: saturation along x (1 at the left),
// brightness along y (1 at the top). Its sprites live in a target node given at initialisation
// and are not retained by the picker. Main thread only.
#pragma once

#include "extensions/GxControl.h"
#include "extensions/GxControlUtils.h"

namespace g2d {

class GxSprite;

namespace extension {

class GxControlSaturationBrightnessPicker : public GxControl {
public:
    GxControlSaturationBrightnessPicker();
    // Removes its own children; the sprites stay in the target.
    ~GxControlSaturationBrightnessPicker() override;

    // Null when initialisation fails.
    static GxControlSaturationBrightnessPicker* create(GxNode* target, GxPoint pos);

    virtual float getSaturation() { return m_saturation; }
    virtual float getBrightness() { return m_brightness; }
    virtual GxSprite* getBackground() { return m_background; }
    virtual GxSprite* getOverlay() { return m_overlay; }
    virtual GxSprite* getShadow() { return m_shadow; }
    virtual GxSprite* getSlider() { return m_slider; }
    virtual GxPoint getStartPos() { return m_startPos; }
    // False when a sprite frame of the square or the marker is missing.
    virtual bool initWithTargetAndPos(GxNode* target, GxPoint pos);
    // Tints the square with the pure hue.
    virtual void updateWithHSV(HSV hsv);
    // Moves the marker to the saturation and brightness.
    virtual void updateDraggerWithHSV(HSV hsv);

    // The base's, then the marker at opacity 255 or 128.
    void setEnabled(bool enabled) override;
    bool gxTouchBegan(GxTouch* touch, GxEvent* event) override;
    void gxTouchMoved(GxTouch* touch, GxEvent* event) override;

    int getBoxPos() const { return m_boxPos; }
    int getBoxSize() const { return m_boxSize; }

protected:
    // Marker inside the circle, then saturation and brightness from the point clamped to the
    // square.
    void updateSliderPosition(GxPoint location);
    // Takes a point within the circle, edge included, and sends value-changed.
    bool checkSliderPosition(GxPoint location);

    float m_saturation;
    float m_brightness;
    GxSprite* m_background;  // not retained
    GxSprite* m_overlay;     // not retained
    GxSprite* m_shadow;      // not retained
    GxSprite* m_slider;      // not retained
    GxPoint m_startPos;
    int m_boxPos;
    int m_boxSize;
};

}  // namespace extension
}  // namespace g2d
