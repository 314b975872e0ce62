// The hue ring of the colour picker: the hue in degrees follows the angle of the touch around the
// ring's centre. Its ring and marker sprites live in a target node given at initialisation, not
// in the picker. Main thread only.
#pragma once

#include "extensions/GxControl.h"

namespace g2d {

class GxSprite;

namespace extension {

class GxControlHuePicker : public GxControl {
public:
    GxControlHuePicker();
    // Removes its own children and releases the ring and the marker (which stay in the target).
    ~GxControlHuePicker() override;

    // Null when initialisation fails.
    static GxControlHuePicker* create(GxNode* target, GxPoint pos);

    // False when a sprite frame of the ring or the marker is missing.
    virtual bool initWithTargetAndPos(GxNode* target, GxPoint pos);

    virtual float getHue() { return m_hue; }
    virtual void setHue(float hue);
    virtual float getHuePercentage() { return m_huePercentage; }
    // Moves the marker onto the ring at the hue; no event.
    virtual void setHuePercentage(float huePercentage);
    virtual GxSprite* getBackground() { return m_background; }
    virtual void setBackground(GxSprite* sprite);
    virtual GxSprite* getSlider() { return m_slider; }
    virtual void setSlider(GxSprite* sprite);
    virtual GxPoint getStartPos() { return m_startPos; }

    // The base's, then the marker at opacity 255 or 128.
    void setEnabled(bool enabled) override;
    bool gxTouchBegan(GxTouch* touch, GxEvent* event) override;
    void gxTouchMoved(GxTouch* touch, GxEvent* event) override;

protected:
    // The hue from the angle around the ring's centre, then value-changed.
    void updateSliderPosition(GxPoint location);
    // Takes a point strictly between 59 and 80 units from (-10, 0).
    bool checkSliderPosition(GxPoint location);

    float m_hue;
    float m_huePercentage;
    GxSprite* m_background;  // retained
    GxSprite* m_slider;      // retained
    GxPoint m_startPos;
};

}  // namespace extension
}  // namespace g2d
