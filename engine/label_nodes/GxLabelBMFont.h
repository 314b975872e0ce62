// A text drawn with a bitmap font: one sprite per character showing its glyph's rectangle of the
// font image, all drawn by the batch in one call. Glyphs are laid out with the font's advances,
// offsets, line height and kerning pairs (in pixels of the font image, then divided by the
// content scale factor), lines are wrapped to a width and aligned left, centred or right. The
// glyph sprite of the character at index i of the laid-out text has tag i and z order i; sprites
// are made on first need and then kept, hidden while unused. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/GxGeometry.h"
#include "engine/label_nodes/GxLabelProtocol.h"
#include "engine/scene/GxRGBAProtocol.h"
#include "engine/sprite_nodes/GxSpriteBatchNode.h"

namespace g2d {

class GxBMFontConfiguration;
class GxSprite;

enum GxTextAlignment {
    kGxTextAlignmentLeft = 0,
    kGxTextAlignmentCenter = 1,
    kGxTextAlignmentRight = 2,
};

// Wrapping width that means no wrapping.
const float kGxLabelAutomaticWidth = -1.0f;

class GxLabelBMFont : public GxSpriteBatchNode, public GxLabelProtocol, public GxRGBAProtocol {
public:
    GxLabelBMFont();
    ~GxLabelBMFont() override;

    // Width −1, left aligned, no image offset. Null when the description cannot be loaded.
    static GxLabelBMFont* createWithFntFile(const char* str, const char* fntFile);
    static GxLabelBMFont* create(const char* str, const char* fntFile, float width, int alignment,
                                 const GxPoint& imageOffset);
    // Either may be null: no string is "", no file an empty texture and no font.
    bool initWithString(const char* str, const char* fntFile, float width, int alignment,
                        const GxPoint& imageOffset);
    bool init() override;
    const char* getFntFile() const { return m_sFntFile.c_str(); }
    // Empties the shared configuration cache.
    static void purgeCachedData();

    // Re-layouts.
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    // Re-layouts unless the point is the current one.
    void setAnchorPoint(const GxPoint& point) override;

    void setString(const char* str) override;
    // With re-layout the text becomes the one getString returns and is wrapped and aligned;
    // without, it is laid out as it is.
    virtual void setString(const char* str, bool needUpdateLabel);
    // The text last set with re-layout, not the wrapped one.
    const char* getString() override;
    virtual void setCString(const char* str);
    // Wraps the text as set to the width and aligns its lines.
    virtual void updateLabel();
    // Each stores the value and re-layouts, also when it is unchanged.
    virtual void setAlignment(int alignment);
    virtual void setWidth(float width);
    virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);

    bool isOpacityModifyRGB() override;
    void setOpacityModifyRGB(bool value) override;
    uint8_t getOpacity() override;
    uint8_t getDisplayedOpacity() override;
    void setOpacity(uint8_t opacity) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    // False whatever is stored: glyph sprites never pull the label's colour through their setters.
    bool isCascadeOpacityEnabled() override;
    void setCascadeOpacityEnabled(bool enabled) override;
    const gxColor3B& getColor() override;
    const gxColor3B& getDisplayedColor() override;
    void setColor(const gxColor3B& color) override;
    void updateDisplayedColor(const gxColor3B& parentColor) override;
    bool isCascadeColorEnabled() override;
    void setCascadeColorEnabled(bool enabled) override;

    // 16-bit text (0-terminated, copied).
    virtual void setString(const unsigned short* str, bool needUpdateLabel);

    GxBMFontConfiguration* getConfiguration() const { return m_pConfiguration; }
    float getWidth() const { return m_fWidth; }
    int getAlignment() const { return m_nAlignment; }

protected:
    // Lays the display string out; "" keeps the content size.
    void createFontChars();
    int kerningAmountForFirst(unsigned short first, unsigned short second);
    float getLetterPosXLeft(GxSprite* sprite);
    float getLetterPosXRight(GxSprite* sprite);
    void wrapLines();
    void alignLines();
    void hideAllChildren();

    unsigned short* m_sString;  // display string, owned
    std::string m_sFntFile;
    unsigned short* m_sInitialString;  // owned
    std::string m_sInitialStringUTF8;
    int m_nAlignment;
    float m_fWidth;
    GxBMFontConfiguration* m_pConfiguration;  // retained
    bool m_bLineBreakWithoutSpaces;
    GxPoint m_tImageOffset;
    uint8_t m_cDisplayedOpacity;
    uint8_t m_cRealOpacity;
    gxColor3B m_tDisplayedColor;
    gxColor3B m_tRealColor;
    bool m_bCascadeColorEnabled;
    bool m_bCascadeOpacityEnabled;
    bool m_bIsOpacityModifyRGB;
};

}  // namespace g2d
