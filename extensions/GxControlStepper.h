// Two halves side by side, minus on the left and plus on the right, that lower or raise a value
// by a fixed step. Holding a half repeats the step after 0.45 s, every 0.45 s, and every 0.15 s
// from 2.25 s on. The value is clamped to its range, or wraps to the other end. Value-changed is
// sent whenever the value is set (repeats send it only while continuous). Main thread only.
#pragma once

#include "extensions/GxControl.h"

namespace g2d {

class GxLabelTTF;
class GxSprite;

namespace extension {

typedef int GxControlStepperPart;
enum {
    GxControlStepperPartMinus = 0,
    GxControlStepperPartPlus = 1,
    GxControlStepperPartNone = 2,
};

class GxControlStepper : public GxControl {
public:
    GxControlStepper();
    // Unschedules its selectors, then releases the sprites and labels.
    ~GxControlStepper() override;

    // Null (the object deleted) when a sprite is missing or the base fails.
    static GxControlStepper* create(GxSprite* minusSprite, GxSprite* plusSprite);
    // Range 0..100, step 1, value 0, continuous with auto-repeat, not wrapping.
    virtual bool initWithMinusSpriteAndPlusSprite(GxSprite* minusSprite, GxSprite* plusSprite);

    // Wrapping shows both labels as reachable; re-applies the value.
    virtual void setWraps(bool wraps);
    // Stored without a check against the other bound; re-applies the value.
    virtual void setMinimumValue(double minimumValue);
    virtual void setMaximumValue(double maximumValue);
    virtual void setValue(double value);
    virtual double getValue() { return m_value; }
    virtual void setStepValue(double stepValue) { m_stepValue = stepValue; }
    // Clamped or wrapped into the range; the labels at an end turn lighter unless wrapping.
    // Value-changed when asked, also when the value did not change.
    virtual void setValueWithSendingEvent(double value, bool send);
    virtual bool isContinuous() { return m_continuous; }
    virtual GxSprite* getMinusSprite() { return m_minusSprite; }
    virtual void setMinusSprite(GxSprite* sprite);
    virtual GxSprite* getPlusSprite() { return m_plusSprite; }
    virtual void setPlusSprite(GxSprite* sprite);
    virtual GxLabelTTF* getMinusLabel() { return m_minusLabel; }
    virtual void setMinusLabel(GxLabelTTF* label);
    virtual GxLabelTTF* getPlusLabel() { return m_plusLabel; }
    virtual void setPlusLabel(GxLabelTTF* label);

    // One auto-repeat tick.
    void update(float dt) override;
    bool gxTouchBegan(GxTouch* touch, GxEvent* event) override;
    void gxTouchMoved(GxTouch* touch, GxEvent* event) override;
    void gxTouchEnded(GxTouch* touch, GxEvent* event) override;
    // Ends the hold like a release, without its step: the player did not let go on a half.
    void gxTouchCancelled(GxTouch* touch, GxEvent* event) override;

protected:
    // The half under the point (in the stepper's space) is pressed unless its end is reached.
    void updateLayoutUsingTouchLocation(GxPoint location);
    void startAutorepeat();
    void stopAutorepeat();
    // Both halves released.
    void releaseHalves();

    GxSprite* m_minusSprite;   // retained
    GxSprite* m_plusSprite;    // retained
    GxLabelTTF* m_minusLabel;  // retained
    GxLabelTTF* m_plusLabel;   // retained
    double m_value;
    bool m_continuous;
    bool m_autorepeat;
    bool m_wraps;
    double m_minimumValue;
    double m_maximumValue;
    double m_stepValue;
    bool m_touchInsideFlag;
    GxControlStepperPart m_touchedPart;
    int m_autorepeatCount;
};

}  // namespace extension
}  // namespace g2d
