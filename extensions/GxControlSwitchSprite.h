// The look of a switch: a strip of the on image and the off image side by side, shifted by the
// slider position, composed into an off-screen texture at each layout and drawn through a
// two-texture shader that cuts it to the mask image's alpha. The thumb is a child drawn over it.
// Main thread only, with the GL context current.
#pragma once

#include "engine/actions/GxActionTween.h"
#include "engine/renderer/GxGL.h"
#include "engine/sprite_nodes/GxSprite.h"

namespace g2d {

class GxLabelTTF;
class GxTexture2D;

namespace extension {

class GxControlSwitchSprite : public GxSprite, public GxActionTweenDelegate {
public:
    GxControlSwitchSprite();
    // Releases the sprites, the labels and the mask texture.
    ~GxControlSwitchSprite() override;

    // False when a sprite is missing, the mask has no texture or the mask shader cannot be built.
    // Either label may be null.
    bool initWithMaskSprite(GxSprite* maskSprite, GxSprite* onSprite, GxSprite* offSprite, GxSprite* thumbSprite,
                            GxLabelTTF* onLabel, GxLabelTTF* offLabel);
    // Clamped to the range from the off position to the on position; then laid out.
    void setSliderXPosition(float sliderXPosition);
    float getSliderXPosition() { return m_sliderXPosition; }
    // Places the strip and composes it into a new texture of the mask's size.
    void needsLayout();

    void draw() override;
    // The tween's step: the slider position; the key is not looked at.
    void updateTweenValue(float value, const char* key) override;

    virtual void updateTweenAction(float value, const char* key);
    virtual float getOnPosition() { return m_onPosition; }
    virtual void setOnPosition(float position) { m_onPosition = position; }
    virtual float getOffPosition() { return m_offPosition; }
    virtual void setOffPosition(float position) { m_offPosition = position; }
    virtual GxTexture2D* getMaskTexture() { return m_pMaskTexture; }
    virtual void setMaskTexture(GxTexture2D* texture);
    virtual GLint getTextureLocation() { return m_uTextureLocation; }
    virtual void setTextureLocation(GLint location) { m_uTextureLocation = location; }
    virtual GLint getMaskLocation() { return m_uMaskLocation; }
    virtual void setMaskLocation(GLint location) { m_uMaskLocation = location; }
    virtual GxSprite* getOnSprite() { return m_pOnSprite; }
    virtual void setOnSprite(GxSprite* sprite);
    virtual GxSprite* getOffSprite() { return m_pOffSprite; }
    virtual void setOffSprite(GxSprite* sprite);
    virtual GxSprite* getThumbSprite() { return m_pThumbSprite; }
    virtual void setThumbSprite(GxSprite* sprite);
    virtual GxLabelTTF* getOnLabel() { return m_pOnLabel; }
    virtual void setOnLabel(GxLabelTTF* label);
    virtual GxLabelTTF* getOffLabel() { return m_pOffLabel; }
    virtual void setOffLabel(GxLabelTTF* label);

protected:
    float m_sliderXPosition;
    float m_onPosition;
    float m_offPosition;
    GxTexture2D* m_pMaskTexture;  // retained
    GLint m_uTextureLocation;
    GLint m_uMaskLocation;
    GxSprite* m_pOnSprite;     // retained
    GxSprite* m_pOffSprite;    // retained
    GxSprite* m_pThumbSprite;  // retained, and a child
    GxLabelTTF* m_pOnLabel;    // retained
    GxLabelTTF* m_pOffLabel;   // retained
};

}  // namespace extension
}  // namespace g2d
