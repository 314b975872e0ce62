/*
 * Renders a text to a texture and shows it as a sprite. Each create builds a label, runs
 * initWithString and hands it out autoreleased; initWithString stores font, size, box and
 * alignments, then calls setString, which renders. Each setter compares the new value with the
 * stored one and calls updateTexture only on a change while the text is non-empty. updateTexture
 * makes a new texture at the content scale factor and replaces the sprite's texture and rect.
 */
#include "engine/label_nodes/GxLabelTTF.h"

#include <new>

#include "engine/director/GxDirector.h"
#include "engine/renderer/GxGLProgram.h"
#include "engine/renderer/GxShaderCache.h"
#include "engine/renderer/GxTexture2D.h"

namespace g2d {

namespace {

// A label whose init fails is deleted rather than released, and the rest are autoreleased, so
// every create returns null or an autoreleased label.
template <typename Init>
GxLabelTTF* createWith(Init init)
{
    GxLabelTTF* label = new GxLabelTTF();
    if (!init(label)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

}  // namespace

GxLabelTTF::GxLabelTTF()
    : m_tDimensions(GxSizeZero),
      m_hAlignment(kGxTextHorizontalAlignmentCenter),
      m_vAlignment(kGxTextVerticalAlignmentTop),
      m_pFontName(nullptr),
      m_fFontSize(0)
{
}

GxLabelTTF::~GxLabelTTF()
{
    // The font name is owned; it is null before the first init, which delete accepts.
    delete m_pFontName;
}

GxLabelTTF* GxLabelTTF::create(const char* string, const char* fontName, float fontSize)
{
    return createWithDimensionsAndAlignment(string, fontName, fontSize, GxSizeZero, kGxTextHorizontalAlignmentCenter,
                                            kGxTextVerticalAlignmentTop);
}

GxLabelTTF* GxLabelTTF::createWithDimensions(const char* string, const char* fontName, float fontSize,
                                             const GxSize& dimensions, int hAlignment)
{
    return createWithDimensionsAndAlignment(string, fontName, fontSize, dimensions, hAlignment,
                                            kGxTextVerticalAlignmentTop);
}

GxLabelTTF* GxLabelTTF::createWithDimensionsAndAlignment(const char* string, const char* fontName, float fontSize,
                                                         const GxSize& dimensions, int hAlignment, int vAlignment)
{
    return createWith([&](GxLabelTTF* label) {
        return label->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment);
    });
}

bool GxLabelTTF::init()
{
    // With "" the first setString finds the text unchanged and renders nothing, so the label keeps
    // whatever texture GxSprite::init set.
    return initWithString("", "Helvetica", 12);
}

bool GxLabelTTF::initWithString(const char* string, const char* fontName, float fontSize)
{
    return initWithString(string, fontName, fontSize, GxSizeZero, kGxTextHorizontalAlignmentLeft,
                          kGxTextVerticalAlignmentTop);
}

bool GxLabelTTF::initWithString(const char* string, const char* fontName, float fontSize, const GxSize& dimensions,
                                int hAlignment, int vAlignment)
{
    if (!GxSprite::init())
        return false;
    setShaderProgram(GxShaderCache::sharedShaderCache()->programForKey(kGxShader_PositionTextureColor));
    m_tDimensions = dimensions;
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    delete m_pFontName;
    // A null font name is stored as "" and passed on that way to the renderer.
    m_pFontName = new std::string(fontName ? fontName : "");
    m_fFontSize = fontSize;
    // The text is set last, after every parameter, so its rendering uses them all.
    setString(string);
    return true;
}

void GxLabelTTF::setString(const char* string)
{
    const char* text = string ? string : "";
    // Parameters changed while the text was "" take effect here, at the first non-empty text.
    if (m_string == text)
        return;
    m_string = text;
    updateTexture();
}

const char* GxLabelTTF::getString()
{
    return m_string.c_str();
}

void GxLabelTTF::setFontSize(float fontSize)
{
    // The sizes are compared exactly, so any different size renders again.
    if (m_fFontSize == fontSize)
        return;
    m_fFontSize = fontSize;
    if (!m_string.empty())
        updateTexture();
}

void GxLabelTTF::setDimensions(const GxSize& dimensions)
{
    // Both sides are compared exactly; a zero box is also a value that can be stored and rendered.
    if (dimensions.width == m_tDimensions.width && dimensions.height == m_tDimensions.height)
        return;
    m_tDimensions = dimensions;
    if (!m_string.empty())
        updateTexture();
}

void GxLabelTTF::setHorizontalAlignment(int alignment)
{
    if (alignment == m_hAlignment)
        return;
    m_hAlignment = alignment;
    if (!m_string.empty())
        updateTexture();
}

void GxLabelTTF::setVerticalAlignment(int alignment)
{
    if (alignment == m_vAlignment)
        return;
    m_vAlignment = alignment;
    if (!m_string.empty())
        updateTexture();
}

void GxLabelTTF::setFontName(const char* fontName)
{
    const char* name = fontName ? fontName : "";
    // Before any init the name pointer is null, so the comparison is skipped and the name is
    // stored.
    if (m_pFontName && *m_pFontName == name)
        return;
    delete m_pFontName;
    m_pFontName = new std::string(name);
    if (!m_string.empty())
        updateTexture();
}

bool GxLabelTTF::updateTexture()
{
    GxTexture2D* texture = new (std::nothrow) GxTexture2D();
    if (!texture)
        return false;
    // The box and the font size reach the renderer in pixels: at factor 2, 12 points and a 100 ×
    // 50 box become 24 and 200 × 100, while a zero box stays zero.
    const float f = GxDirector::sharedDirector()->getContentScaleFactor();
    // A rendering that fails (an empty text) still replaces the texture: the label shows nothing.
    texture->initWithString(m_string.c_str(), getFontName(), GxSize(m_tDimensions.width * f, m_tDimensions.height * f),
                            m_hAlignment, m_vAlignment, m_fFontSize * f);
    const GxSize size = texture->getContentSize();
    setTexture(texture);
    texture->release();  // the sprite holds the only reference
    // The rect covers the whole new texture, taken from its content size.
    setTextureRect(GxRect(0, 0, size.width, size.height));
    return true;
}

}  // namespace g2d
