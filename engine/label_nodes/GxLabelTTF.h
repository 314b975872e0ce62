// A sprite whose texture is a rendering of a text in a system font family (or a ".ttf" font file
// on the search paths). Every accepted change of text, font, size, box or alignment renders a
// new texture at once; setters given the stored value render nothing, and while the text is ""
// parameter changes are only stored. Sizes are in points; the text is rasterised at the content
// scale factor. Main thread only.
#pragma once

#include <string>

#include "engine/base/GxGeometry.h"
#include "engine/label_nodes/GxLabelProtocol.h"
#include "engine/sprite_nodes/GxSprite.h"

namespace g2d {

enum TextHorizontalAlignment {
    kGxTextHorizontalAlignmentLeft = 0,
    kGxTextHorizontalAlignmentCenter = 1,
    kGxTextHorizontalAlignmentRight = 2,
};

enum TextVerticalAlignment {
    kGxTextVerticalAlignmentTop = 0,
    kGxTextVerticalAlignmentCenter = 1,
    kGxTextVerticalAlignmentBottom = 2,
};

class GxLabelTTF : public GxSprite, public GxLabelProtocol {
public:
    GxLabelTTF();
    ~GxLabelTTF() override;

    // Centred horizontally, top aligned, as large as the rendered text.
    static GxLabelTTF* create(const char* string, const char* fontName, float fontSize);
    static GxLabelTTF* createWithDimensions(const char* string, const char* fontName, float fontSize,
                                            const GxSize& dimensions, int hAlignment);
    static GxLabelTTF* createWithDimensionsAndAlignment(const char* string, const char* fontName, float fontSize,
                                                        const GxSize& dimensions, int hAlignment, int vAlignment);

    bool initWithString(const char* string, const char* fontName, float fontSize, const GxSize& dimensions,
                        int hAlignment, int vAlignment);
    // Left and top aligned (unlike the three-argument create, which centres).
    bool initWithString(const char* string, const char* fontName, float fontSize);
    // "", "Helvetica", 12 points.
    bool init() override;

    // Renders again unless the text is the current one (also for "").
    void setString(const char* string) override;
    const char* getString() override;

    float getFontSize() const { return m_fFontSize; }
    void setFontSize(float fontSize);
    const GxSize& getDimensions() const { return m_tDimensions; }
    void setDimensions(const GxSize& dimensions);
    int getHorizontalAlignment() const { return m_hAlignment; }
    void setHorizontalAlignment(int alignment);
    int getVerticalAlignment() const { return m_vAlignment; }
    void setVerticalAlignment(int alignment);
    const char* getFontName() const { return m_pFontName ? m_pFontName->c_str() : ""; }
    void setFontName(const char* fontName);

protected:
    // False only when no texture object can be made.
    bool updateTexture();

    GxSize m_tDimensions;
    int m_hAlignment;
    int m_vAlignment;
    std::string* m_pFontName;  // owned
    float m_fFontSize;
    std::string m_string;
};

}  // namespace g2d
