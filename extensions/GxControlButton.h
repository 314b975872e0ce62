// A push button: a title label in front of a nine-slice background, with a title, title colour,
// label and background per control state (falling back to those of Normal), and a short zoom
// while it is held. Touches become touch-down, drag, up-inside, up-outside and cancel events.
// Main thread only.
#pragma once

#include <string>

#include "extensions/GxControl.h"

namespace g2d {

class GxDictionary;
class GxLabelProtocol;
class GxSpriteFrame;
class GxString;

namespace extension {

class GxScale9Sprite;

// Tag of the zoom action the button runs on itself.
const int kZoomActionTag = static_cast<int>(0xCCCB0001u);

class GxControlButton : public GxControl {
public:
    GxControlButton();
    ~GxControlButton() override;

    // A "" label in "Helvetica" at 12 points on an empty background. Each create returns the
    // button autoreleased, or null (the object deleted) when its init fails.
    static GxControlButton* create();
    // The label must offer both the label and the colour interface.
    static GxControlButton* create(GxNode* label, GxScale9Sprite* backgroundSprite);
    static GxControlButton* create(const std::string& title, const std::string& fontName, float fontSize);
    // A "" label in "Arial" at 30 points on the background.
    static GxControlButton* create(GxScale9Sprite* sprite);

    bool init() override;
    bool gxTouchBegan(GxTouch* touch, GxEvent* event) override;
    void gxTouchMoved(GxTouch* touch, GxEvent* event) override;
    void gxTouchEnded(GxTouch* touch, GxEvent* event) override;
    void gxTouchCancelled(GxTouch* touch, GxEvent* event) override;
    uint8_t getOpacity() override;
    // The layer's opacity, then every background's.
    void setOpacity(uint8_t opacity) override;
    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    // State Highlighted or Normal, then the zoom: to 1.1 over 0.05 s while highlighted, enabled
    // and not selected, else back to 1.0.
    void setHighlighted(bool highlighted) override;
    // Rebuilds title, colour, label and background from the current state.
    void needsLayout() override;

    virtual GxString* getCurrentTitle() { return m_currentTitle; }
    virtual gxColor3B getCurrentTitleColor() { return m_currentTitleColor; }
    virtual GxNode* getTitleLabel() { return m_titleLabel; }
    virtual void setTitleLabel(GxNode* label);
    virtual GxScale9Sprite* getBackgroundSprite() { return m_backgroundSprite; }
    virtual void setBackgroundSprite(GxScale9Sprite* sprite);
    virtual GxSize getPreferredSize() { return m_preferredSize; }
    // (0, 0) sizes the background to the title plus the margins; another size goes to every
    // background as its preferred size.
    virtual void setPreferredSize(GxSize size);
    virtual bool getZoomOnTouchDown() { return m_zoomOnTouchDown; }
    virtual void setZoomOnTouchDown(bool zoom) { m_zoomOnTouchDown = zoom; }
    virtual GxPoint getLabelAnchorPoint() { return m_labelAnchorPoint; }
    virtual void setLabelAnchorPoint(GxPoint point);
    virtual GxDictionary* getTitleDispatchTable() { return m_titleDispatchTable; }
    virtual void setTitleDispatchTable(GxDictionary* table);
    virtual GxDictionary* getTitleColorDispatchTable() { return m_titleColorDispatchTable; }
    virtual void setTitleColorDispatchTable(GxDictionary* table);
    virtual GxDictionary* getTitleLabelDispatchTable() { return m_titleLabelDispatchTable; }
    virtual void setTitleLabelDispatchTable(GxDictionary* table);
    virtual GxDictionary* getBackgroundSpriteDispatchTable() { return m_backgroundSpriteDispatchTable; }
    virtual void setBackgroundSpriteDispatchTable(GxDictionary* table);
    virtual int getVerticalMargin() { return m_marginV; }
    virtual int getHorizontalMargin() { return m_marginH; }
    virtual void setMargins(int marginH, int marginV);

    // False (nothing set up) for a label without the label or colour interface, or without a
    // background.
    virtual bool initWithLabelAndBackgroundSprite(GxNode* label, GxScale9Sprite* backgroundSprite);
    virtual bool initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                     float fontSize);
    virtual bool initWithBackgroundSprite(GxScale9Sprite* sprite);

    // Lookups fall back to the entry of Normal.
    virtual GxString* getTitleForState(GxControlState state);
    virtual void setTitleForState(GxString* title, GxControlState state);
    virtual gxColor3B getTitleColorForState(GxControlState state);
    virtual void setTitleColorForState(gxColor3B color, GxControlState state);
    virtual GxNode* getTitleLabelForState(GxControlState state);
    virtual void setTitleLabelForState(GxNode* label, GxControlState state);
    virtual void setTitleTTFForState(const char* fontName, GxControlState state);
    virtual const char* getTitleTTFForState(GxControlState state);
    virtual void setTitleTTFSizeForState(float size, GxControlState state);
    virtual float getTitleTTFSizeForState(GxControlState state);
    virtual void setTitleBMFontForState(const char* fntFile, GxControlState state);
    virtual const char* getTitleBMFontForState(GxControlState state);
    virtual GxScale9Sprite* getBackgroundSpriteForState(GxControlState state);
    virtual void setBackgroundSpriteForState(GxScale9Sprite* sprite, GxControlState state);
    virtual void setBackgroundSpriteFrameForState(GxSpriteFrame* spriteFrame, GxControlState state);

    bool doesAdjustBackgroundImage() { return m_doesAdjustBackgroundImage; }
    void setAdjustBackgroundImage(bool adjust);

protected:
    GxString* m_currentTitle;  // retained
    gxColor3B m_currentTitleColor;
    bool m_doesAdjustBackgroundImage;
    GxNode* m_titleLabel;                  // retained
    GxScale9Sprite* m_backgroundSprite;    // retained
    GxSize m_preferredSize;
    bool m_zoomOnTouchDown;
    GxPoint m_labelAnchorPoint;
    bool m_isPushed;
    bool m_parentInited;
    GxDictionary* m_titleDispatchTable;             // retained; state -> GxString
    GxDictionary* m_titleColorDispatchTable;        // retained; state -> GxColor3bObject
    GxDictionary* m_titleLabelDispatchTable;        // retained; state -> label node
    GxDictionary* m_backgroundSpriteDispatchTable;  // retained; state -> GxScale9Sprite
    int m_marginV;
    int m_marginH;
};

}  // namespace extension
}  // namespace g2d
