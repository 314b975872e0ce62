// A colour picker: a panel with a hue ring and, inside it, a saturation-brightness square, each a
// sub-control with a draggable marker. Its colour is its layer colour, kept in step with an HSV
// copy; it sends value-changed when the player changes the colour. All images come from the
// sheet "extensions/GxControlColourPickerSpriteSheet.plist". Main thread only.
#pragma once

#include "extensions/GxControl.h"
#include "extensions/GxControlUtils.h"

namespace g2d {

class GxSprite;

namespace extension {

class GxControlHuePicker;
class GxControlSaturationBrightnessPicker;

class GxControlColourPicker : public GxControl {
public:
    GxControlColourPicker();
    // Removes the panel and both sub-pickers from their parents and lets them go.
    ~GxControlColourPicker() override;

    // Null when the sheet or one of its frames is missing.
    static GxControlColourPicker* create();
    bool init() override;

    virtual GxControlSaturationBrightnessPicker* getColourPicker() { return m_colourPicker; }
    virtual void setColourPicker(GxControlSaturationBrightnessPicker* picker);
    virtual GxControlHuePicker* getHuePicker() { return m_huePicker; }
    virtual void setHuePicker(GxControlHuePicker* picker);
    virtual GxSprite* getBackground() { return m_background; }
    virtual void setBackground(GxSprite* sprite);

    // Touches belong to the sub-pickers.
    bool gxTouchBegan(GxTouch* touch, GxEvent* event) override;
    // Sets the colour from outside: moves both markers, sends nothing.
    void setColor(const gxColor3B& color) override;
    // The base's, then both sub-pickers'.
    void setEnabled(bool enabled) override;

    // The actions registered on the two sub-pickers.
    void hueSliderValueChanged(GxObject* sender, GxControlEvent controlEvent);
    void colourSliderValueChanged(GxObject* sender, GxControlEvent controlEvent);

    HSV getHSV() const { return m_hsv; }

protected:
    void updateControlPicker();
    void updateHueAndControlPicker();

    HSV m_hsv;
    GxControlSaturationBrightnessPicker* m_colourPicker;  // retained, and a child
    GxControlHuePicker* m_huePicker;                      // retained, and a child
    GxSprite* m_background;                               // retained; a child of the batch
};

}  // namespace extension
}  // namespace g2d
