// An on/off switch: the player drags the strip or taps to toggle it; value-changed is sent
// whenever the value is set. Its look is a GxControlSwitchSprite. Main thread only.
#pragma once

#include "extensions/GxControl.h"

namespace g2d {

class GxLabelTTF;
class GxSprite;

namespace extension {

class GxControlSwitchSprite;

class GxControlSwitch : public GxControl {
public:
    GxControlSwitch();
    ~GxControlSwitch() override;

    // Null (the object deleted) when a sprite is missing, the mask has no texture or the mask
    // shader cannot be built.
    static GxControlSwitch* create(GxSprite* maskSprite, GxSprite* onSprite, GxSprite* offSprite,
                                   GxSprite* thumbSprite);
    static GxControlSwitch* create(GxSprite* maskSprite, GxSprite* onSprite, GxSprite* offSprite,
                                   GxSprite* thumbSprite, GxLabelTTF* onLabel, GxLabelTTF* offLabel);

    bool initWithMaskSprite(GxSprite* maskSprite, GxSprite* onSprite, GxSprite* offSprite, GxSprite* thumbSprite);
    bool initWithMaskSprite(GxSprite* maskSprite, GxSprite* onSprite, GxSprite* offSprite, GxSprite* thumbSprite,
                            GxLabelTTF* onLabel, GxLabelTTF* offLabel);

    // Stores the value, moves the strip (sliding over 0.2 s when animated) and sends
    // value-changed, also when the value did not change.
    void setOn(bool isOn);
    void setOn(bool isOn, bool animated);
    bool isOn() { return m_bOn; }
    bool hasMoved() { return m_bMoved; }
    // Only the flag and the look (opacity 255 or 128): the state is left alone.
    void setEnabled(bool enabled) override;
    GxPoint locationFromTouch(GxTouch* touch);
    GxControlSwitchSprite* getSwitchSprite() { return m_pSwitchSprite; }

    bool gxTouchBegan(GxTouch* touch, GxEvent* event) override;
    void gxTouchMoved(GxTouch* touch, GxEvent* event) override;
    void gxTouchEnded(GxTouch* touch, GxEvent* event) override;
    void gxTouchCancelled(GxTouch* touch, GxEvent* event) override;

protected:
    GxControlSwitchSprite* m_pSwitchSprite;  // owned, and a child
    float m_fInitialTouchXPosition;
    bool m_bMoved;
    bool m_bOn;
};

}  // namespace extension
}  // namespace g2d
