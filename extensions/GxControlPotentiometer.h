// A rotary knob: a track sprite, a progress timer over it that shows the value as a filled arc,
// and a thumb on top that turns with the value. Dragging around the progress timer's centre
// changes the value by the angle turned, clockwise increasing, one full turn covering the range.
// Value-changed is sent whenever the value is set. Main thread only.
#pragma once

#include "extensions/GxControl.h"

namespace g2d {

class GxProgressTimer;
class GxSprite;

namespace extension {

class GxControlPotentiometer : public GxControl {
public:
    GxControlPotentiometer();
    // Releases the thumb and the progress timer.
    ~GxControlPotentiometer() override;

    // Sprites from the three image files; null (the object deleted) when an image cannot be
    // loaded or initialisation fails.
    static GxControlPotentiometer* create(const char* backgroundFile, const char* progressFile,
                                          const char* thumbFile);

    // Value 0 in the range 0..1. False when a part is missing.
    bool initWithTrackSprite(GxSprite* trackSprite, GxProgressTimer* progressTimer, GxSprite* thumbSprite);

    float getValue() { return m_fValue; }
    // Clamped to the range; the arc and the thumb follow; value-changed on every call.
    void setValue(float value);
    float getMinimumValue() { return m_fMinimumValue; }
    // Keeps the maximum above and applies it as the value.
    void setMinimumValue(float minimumValue);
    float getMaximumValue() { return m_fMaximumValue; }
    // Keeps the minimum below and applies it as the value.
    void setMaximumValue(float maximumValue);

    virtual GxSprite* getThumbSprite() { return m_pThumbSprite; }
    virtual void setThumbSprite(GxSprite* sprite);
    virtual GxProgressTimer* getProgressTimer() { return m_pProgressTimer; }
    virtual void setProgressTimer(GxProgressTimer* timer);
    virtual GxPoint getPreviousLocation() { return m_tPreviousLocation; }
    virtual void setPreviousLocation(GxPoint location) { m_tPreviousLocation = location; }

    bool gxTouchBegan(GxTouch* touch, GxEvent* event) override;
    void gxTouchMoved(GxTouch* touch, GxEvent* event) override;
    void gxTouchEnded(GxTouch* touch, GxEvent* event) override;
    // The base's, then the thumb at opacity 255 or 128.
    void setEnabled(bool enabled) override;
    // Strictly closer to the progress timer's position than half the smaller side.
    bool isTouchInside(GxTouch* touch) override;

    static float distanceBetweenPointAndPoint(GxPoint point1, GxPoint point2);
    // The turn in degrees from line (A2, B2) to line (A1, B1), clockwise positive.
    static float angleInDegreesBetweenLines(GxPoint beginLineA, GxPoint endLineA, GxPoint beginLineB,
                                            GxPoint endLineB);

protected:
    void potentiometerBegan(GxPoint location);
    void potentiometerMoved(GxPoint location);
    void potentiometerEnded(GxPoint location);

    GxSprite* m_pThumbSprite;           // retained
    GxProgressTimer* m_pProgressTimer;  // retained
    GxPoint m_tPreviousLocation;
    float m_fValue;
    float m_fMinimumValue;
    float m_fMaximumValue;
};

}  // namespace extension
}  // namespace g2d
