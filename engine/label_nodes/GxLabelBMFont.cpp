/*
 * Lays out a bitmap-font text as one sprite per 16-bit unit inside a sprite batch. A text set with
 * re-layout is kept twice: as UTF-8 for getString and as 16-bit units in m_sInitialString.
 * updateLabel copies the units into the display string m_sString, and createFontChars places a
 * sprite for each known glyph, with tag and z order equal to the unit's index. wrapLines then
 * measures those sprites, builds a new display string with line feeds and lays it out again, and
 * alignLines shifts each line's sprites sideways. Line feeds and codes missing from the font get
 * no sprite, so the tags have gaps that wrapping and alignment step over.
 */
#include "engine/label_nodes/GxLabelBMFont.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/GxArray.h"
#include "engine/base/GxUnicode.h"
#include "engine/director/GxDirector.h"
#include "engine/label_nodes/GxBMFontConfiguration.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/renderer/GxTextureAtlas.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/scene/GxNodeRGBA.h"
#include "engine/sprite_nodes/GxSprite.h"

namespace g2d {

namespace {

// The unit that ends a line; it never gets a glyph sprite, so its index is always a missing tag.
const unsigned short kLineFeed = 10;

// A new 0-terminated copy of 16-bit text.
unsigned short* copyUnits(const unsigned short* str)
{
    // A null text is taken as empty, so its copy holds only the terminator.
    const int n = str ? utf16Length(str) : 0;
    unsigned short* copy = new unsigned short[size_t(n) + 1];
    if (n > 0)
        std::memcpy(copy, str, sizeof(unsigned short) * size_t(n));
    copy[n] = 0;
    return copy;
}

}  // namespace

// Centre alignment and automatic width hold only until initWithString, which overwrites both once
// it gets past loading the texture.
GxLabelBMFont::GxLabelBMFont()
    : m_sString(nullptr),
      m_sInitialString(nullptr),
      m_nAlignment(kGxTextAlignmentCenter),
      m_fWidth(kGxLabelAutomaticWidth),
      m_pConfiguration(nullptr),
      m_bLineBreakWithoutSpaces(false),
      m_tImageOffset(GxPointZero),
      m_cDisplayedOpacity(255),
      m_cRealOpacity(255),
      m_tDisplayedColor(kWhite),
      m_tRealColor(kWhite),
      m_bCascadeColorEnabled(true),
      m_bCascadeOpacityEnabled(true),
      m_bIsOpacityModifyRGB(false)
{
}

GxLabelBMFont::~GxLabelBMFont()
{
    // The configuration was retained in initWithString, so it is released here; both strings are
    // arrays made with new[].
    if (m_pConfiguration)
        m_pConfiguration->release();
    delete[] m_sString;
    delete[] m_sInitialString;
}

GxLabelBMFont* GxLabelBMFont::createWithFntFile(const char* str, const char* fntFile)
{
    return create(str, fntFile, kGxLabelAutomaticWidth, kGxTextAlignmentLeft, GxPointZero);
}

GxLabelBMFont* GxLabelBMFont::create(const char* str, const char* fntFile, float width, int alignment,
                                     const GxPoint& imageOffset)
{
    // A label whose init fails is deleted outright, not autoreleased, so the caller gets null and
    // no release is left pending.
    GxLabelBMFont* label = new GxLabelBMFont();
    if (!label->initWithString(str, fntFile, width, alignment, imageOffset)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool GxLabelBMFont::init()
{
    // With no file there is an empty texture and no configuration, and createFontChars then skips
    // every character, so the label stays empty.
    return initWithString(nullptr, nullptr, kGxLabelAutomaticWidth, kGxTextAlignmentLeft, GxPointZero);
}

bool GxLabelBMFont::initWithString(const char* str, const char* fntFile, float width, int alignment,
                                   const GxPoint& imageOffset)
{
    GxTexture2D* texture = nullptr;
    if (fntFile) {
        GxBMFontConfiguration* configuration = FNTConfigLoadFile(fntFile);
        if (!configuration)
            return false;
        // The new configuration is retained before the old one is released, so reloading the file
        // already in use keeps it alive between the two steps.
        configuration->retain();
        if (m_pConfiguration)
            m_pConfiguration->release();
        m_pConfiguration = configuration;
        m_sFntFile = fntFile;
        texture = GxTextureCache::sharedTextureCache()->addImage(m_pConfiguration->getAtlasName());
        // A glyph image that cannot be loaded leaves nothing to draw the glyphs from.
        if (!texture)
            return false;
    } else {
        texture = new GxTexture2D();
        texture->autorelease();
    }
    if (!str)
        str = "";
    // The capacity is the UTF-8 byte count, which is never less than the number of 16-bit units
    // and so never less than the number of glyph sprites.
    if (!GxSpriteBatchNode::initWithTexture(texture, static_cast<uint32_t>(std::strlen(str))))
        return false;

    m_fWidth = width;
    m_nAlignment = alignment;
    m_cDisplayedOpacity = m_cRealOpacity = 255;
    m_tDisplayedColor = m_tRealColor = kWhite;
    m_bCascadeOpacityEnabled = true;
    m_bCascadeColorEnabled = true;
    setContentSize(GxSizeZero);
    // Glyph sprites take this flag when they are made, so it follows the texture's premultiplied
    // alpha until setOpacityModifyRGB changes it.
    m_bIsOpacityModifyRGB = texture->hasPremultipliedAlpha();
    // When the anchor really changes, the override re-layouts at this point while no initial
    // string exists yet, which lays out nothing; the real layout comes from setString below.
    setAnchorPoint(GxPoint(0.5f, 0.5f));
    m_tImageOffset = imageOffset;
    // This is set with re-layout, so the text becomes the initial string and is wrapped and
    // aligned with the width and alignment just stored.
    setString(str, true);
    return true;
}

void GxLabelBMFont::purgeCachedData()
{
    FNTConfigRemoveCache();
}

void GxLabelBMFont::setScaleX(float scaleX)
{
    GxNode::setScaleX(scaleX);
    // The label's scale enters the letter edges that wrapLines measures, so every scale change
    // wraps the text again.
    updateLabel();
}

void GxLabelBMFont::setScaleY(float scaleY)
{
    GxNode::setScaleY(scaleY);
    updateLabel();
}

void GxLabelBMFont::setScale(float scale)
{
    GxNode::setScale(scale);
    updateLabel();
}

void GxLabelBMFont::setAnchorPoint(const GxPoint& point)
{
    if (point.equals(m_obAnchorPoint))
        return;
    GxNode::setAnchorPoint(point);
    updateLabel();
}

void GxLabelBMFont::setString(const char* str)
{
    setString(str, true);
}

void GxLabelBMFont::setCString(const char* str)
{
    setString(str, true);
}

void GxLabelBMFont::setString(const char* str, bool needUpdateLabel)
{
    if (!str)
        str = "";
    // A text set without re-layout leaves the value that getString returns as it was.
    if (needUpdateLabel)
        m_sInitialStringUTF8 = str;
    // The converted array is freed below, once the 16-bit overload has taken its own copy.
    unsigned short* units = utf8ToUtf16(str, -1);
    if (!units)
        return;
    setString(units, needUpdateLabel);
    delete[] units;
}

void GxLabelBMFont::setString(const unsigned short* str, bool needUpdateLabel)
{
    unsigned short* copy = copyUnits(str);  // before freeing: str may be one of ours
    // With re-layout the copy replaces the initial string, otherwise the display string; the other
    // string is left alone.
    if (needUpdateLabel) {
        delete[] m_sInitialString;
        m_sInitialString = copy;
    } else {
        delete[] m_sString;
        m_sString = copy;
    }
    // Every sprite is hidden first and the layout shows only those whose tags it reaches, so
    // glyphs left over from a longer text stay hidden.
    hideAllChildren();
    // Re-layout starts over from the initial string just stored, while without it the copy is
    // drawn exactly as given.
    if (needUpdateLabel)
        updateLabel();
    else
        createFontChars();
}

const char* GxLabelBMFont::getString()
{
    return m_sInitialStringUTF8.c_str();
}

void GxLabelBMFont::hideAllChildren()
{
    if (!m_pChildren)
        return;
    for (uint32_t i = 0; i < m_pChildren->count(); ++i)
        static_cast<GxNode*>(m_pChildren->objectAtIndex(i))->setVisible(false);
}

int GxLabelBMFont::kerningAmountForFirst(unsigned short first, unsigned short second)
{
    // With no font, or a font without kerning pairs, every pair gives 0.
    if (!m_pConfiguration || !m_pConfiguration->hasKerning())
        return 0;
    return m_pConfiguration->kerningAmount(bmFontKerningKey(first, second));
}

void GxLabelBMFont::createFontChars()
{
    // An empty or missing display string returns before anything is placed, so the content size
    // stays as it was.
    const int n = m_sString ? utf16Length(m_sString) : 0;
    if (n == 0)
        return;
    const float f = GxDirector::sharedDirector()->getContentScaleFactor();
    // Pixel arithmetic in double: heights, advances and kerning come from the file unchecked.
    const double commonHeight = m_pConfiguration ? m_pConfiguration->getCommonHeight() : 0;
    // Lines are counted from the line feeds before the last unit, so a trailing line feed adds
    // none: "ab\ncd" has 2 lines and "ab\n" has 1.
    int lines = 1;
    for (int i = 0; i < n - 1; ++i)
        if (m_sString[i] == kLineFeed)
            ++lines;
    const double totalHeight = commonHeight * lines;
    double x = 0;
    // y is the bottom of the current line in font pixels and starts at the top line: with a line
    // height of 32 and 3 lines it goes 64, 32, 0.
    double y = commonHeight * (lines - 1);
    // 0xFFFF stands as the first code of the first glyph's kerning pair; it is not reset at line
    // feeds.
    unsigned short previous = 0xFFFF;
    double longestLine = 0;
    // The last glyph placed, used after the loop to widen the content by its overhang.
    _BMFontDef last = {};
    GxTexture2D* texture = getTexture();

    for (int i = 0; i < n; ++i) {
        const unsigned short c = m_sString[i];
        if (c == kLineFeed) {
            x = 0;
            y -= commonHeight;
            continue;
        }
        // A code without a glyph is skipped with no sprite and no advance, which leaves tag i
        // unused.
        if (!m_pConfiguration || !m_pConfiguration->getCharacterSet() ||
            !m_pConfiguration->getCharacterSet()->count(c))
            continue;
        const _BMFontDef* def = m_pConfiguration->glyph(c);
        if (!def)
            continue;
        const int kerning = kerningAmountForFirst(previous, c);

        // The glyph's rectangle in the font image, turned from pixels into points and then moved
        // by the image offset, which is already in points.
        GxRect rect(def->rect.origin.x / f, def->rect.origin.y / f, def->rect.size.width / f,
                    def->rect.size.height / f);
        rect.origin.x += m_tImageOffset.x;
        rect.origin.y += m_tImageOffset.y;

        // The sprite for this index is found by its tag and reused; a new sprite gets tag and z
        // order i.
        GxSprite* sprite = dynamic_cast<GxSprite*>(getChildByTag(i));
        if (sprite) {
            sprite->setVisible(true);
        } else {
            sprite = new GxSprite();
            if (!sprite->initWithTextureRect(texture, rect)) {
                delete sprite;
                continue;
            }
            addChild(sprite, i, i);
            sprite->release();  // the child list holds it
            // Colour and opacity are given only to new sprites; reused ones keep what the cascade
            // last passed to them.
            sprite->setOpacityModifyRGB(m_bIsOpacityModifyRGB);
            sprite->updateDisplayedColor(m_tDisplayedColor);
            sprite->updateDisplayedOpacity(m_cDisplayedOpacity);
        }
        // This is set on reused sprites too, because a kept sprite may have shown a different
        // glyph at this index.
        sprite->setTextureRectRotated(rect, false, rect.size);

        // The position is the glyph's centre in pixels, divided by f at the end, and rect's height
        // is multiplied by f back into pixels. With f 1, x 0, xOffset 1, width 20 and no kerning,
        // px is 11; with line height 32, y 0, yOffset 4 and height 20, py is 0 + 28 − 10 = 18.
        const double px = x + def->xOffset + def->rect.size.width * 0.5 + kerning;
        const double py = y + (commonHeight - def->yOffset) - rect.size.height * 0.5 * f;
        sprite->setPosition(GxPoint(static_cast<float>(px / f), static_cast<float>(py / f)));

        // The pen moves by the advance plus kerning, and longestLine keeps the furthest pen
        // position reached on any line.
        x += def->xAdvance + kerning;
        previous = c;
        longestLine = std::max(longestLine, x);
        last = *def;
    }
    // If the last glyph of the whole text is wider than its advance, it sticks out past the pen:
    // longestLine 100, width 24 and advance 20 give 104.
    double width = longestLine;
    if (last.rect.size.width > last.xAdvance)
        width = longestLine + (last.rect.size.width - last.xAdvance);
    // The size is in points; the height is line height times line count, even for lines with no
    // glyphs.
    setContentSize(GxSize(static_cast<float>(width / f), static_cast<float>(totalHeight / f)));
}

float GxLabelBMFont::getLetterPosXLeft(GxSprite* sprite)
{
    // The left edge scaled by the label's scaleX: with x 50, width 20, anchor 0.5 and scale 2 it
    // gives 100 − 20 = 80.
    return sprite->getPosition().x * m_fScaleX -
           sprite->getContentSize().width * m_fScaleX * sprite->getAnchorPoint().x;
}

float GxLabelBMFont::getLetterPosXRight(GxSprite* sprite)
{
    // The left edge's formula with a plus: with the same numbers it gives 100 + 20 = 120.
    return sprite->getPosition().x * m_fScaleX +
           sprite->getContentSize().width * m_fScaleX * sprite->getAnchorPoint().x;
}

void GxLabelBMFont::updateLabel()
{
    // Every call starts again from the initial string, so line feeds from earlier wrapping never
    // pile up; each step below lays out the display string again.
    setString(m_sInitialString, false);
    // Any width not above zero, such as the automatic −1, leaves the text unwrapped.
    if (m_fWidth > 0)
        wrapLines();
    // Left alignment is what the layout already gives, so only centre and right alignment shift
    // lines.
    if (m_nAlignment != kGxTextAlignmentLeft)
        alignLines();
}

// Cuts the display string into lines no wider than the width, walking the glyph sprites in tag
// order beside the text. Without line break without space a word that passes the width moves
// whole to a new line; with it the line is broken before the glyph that passes.
void GxLabelBMFont::wrapLines()
{
    // The measured text is the display string just laid out unwrapped, so its index i matches the
    // sprite tags.
    std::vector<unsigned short> text = utf16ToVector(m_sString);
    const int length = static_cast<int>(text.size());
    std::vector<unsigned short> output;
    std::vector<unsigned short> word;
    int i = 0;
    // skip counts the tags passed over so far because they have no sprite, such as line feeds and
    // unknown codes; the next sprite is looked for from tag j + skip.
    int skip = 0;
    bool inWord = false;
    bool inLine = false;
    // The left edges of the current word and line, in scaled label units, or −1 while none is
    // open.
    float startOfWord = -1;
    float startOfLine = -1;
    // The highest tag bounds the search for the next glyph (only glyph sprites are expected).
    int maxTag = -1;
    const int childCount = static_cast<int>(getChildrenCount());
    for (int k = 0; k < childCount; ++k)
        maxTag = std::max(maxTag, static_cast<GxNode*>(m_pChildren->objectAtIndex(k))->getTag());
    // The glyph that opened the current line. When that glyph alone passes the width, breaking
    // before it again would repeat for ever: it stays on its line instead.
    int lineOpenedBy = -1;

    // j counts every sprite visited, visible or hidden, and the child count is read again on each
    // pass.
    for (int j = 0; j < static_cast<int>(getChildrenCount());) {
        int justSkipped = 0;
        GxSprite* sprite = nullptr;
        // The search climbs from the expected tag until it finds a sprite or passes the highest
        // tag.
        while (!(sprite = dynamic_cast<GxSprite*>(getChildByTag(j + skip + justSkipped)))) {
            ++justSkipped;
            if (j + skip + justSkipped > maxTag)
                break;
        }
        if (!sprite)
            break;
        skip += justSkipped;
        // A hidden sprite left from a longer text uses up no unit of the text.
        if (!sprite->isVisible()) {
            ++j;
            continue;
        }
        if (i >= length)
            break;
        unsigned short c = text[size_t(i)];
        if (!inWord) {
            startOfWord = getLetterPosXLeft(sprite);
            inWord = true;
        }
        // A new line starts at the left edge of its first word, so a word moved down by an
        // overflow is measured from its own start.
        if (!inLine) {
            startOfLine = startOfWord;
            inLine = true;
            lineOpenedBy = j;
        }
        // A line feed has no sprite, so the sprite found lies justSkipped units further on; the
        // line feed closes the word and the line, and i moves on to that sprite's unit.
        if (c == kLineFeed) {
            trimTrailingUnicodeSpace(word);
            word.push_back(kLineFeed);
            output.insert(output.end(), word.begin(), word.end());
            word.clear();
            inWord = inLine = false;
            startOfWord = startOfLine = -1;
            lineOpenedBy = -1;
            i += justSkipped;
            if (i >= length)
                break;
            c = text[size_t(i)];
        }
        // A space ends the word and sends it to the output with the space, but the line stays
        // open.
        if (isUnicodeSpace(c)) {
            word.push_back(c);
            output.insert(output.end(), word.begin(), word.end());
            word.clear();
            inWord = false;
            startOfWord = -1;
            ++i;
            ++j;
            continue;
        }
        // The sprite's right edge minus the line's left edge is tested against the width: a line
        // starting at 10 with a right edge at 115 gives 105, which passes a width of 100.
        if (getLetterPosXRight(sprite) - startOfLine > m_fWidth) {
            // In word mode the glyph stays in its word and the output loses its trailing spaces,
            // or is cleared when utf16LastIndexNotChar finds nothing. A line feed follows if
            // anything is left, so the whole word opens the next line.
            if (!m_bLineBreakWithoutSpaces) {
                word.push_back(c);
                if (utf16LastIndexNotChar(output, 32) != -1)
                    trimTrailingUnicodeSpace(output);
                else
                    output.clear();
                if (!output.empty())
                    output.push_back(kLineFeed);
                // Closing only the line makes the next glyph's line start where this word starts.
                inLine = false;
                startOfLine = -1;
                ++i;
                ++j;
                continue;
            }
            // In break mode the word so far ends the line, and the loop returns to the same glyph
            // without advancing i or j, so that glyph opens the next line.
            if (lineOpenedBy != j) {
                trimTrailingUnicodeSpace(word);
                word.push_back(kLineFeed);
                output.insert(output.end(), word.begin(), word.end());
                word.clear();
                inWord = inLine = false;
                startOfWord = startOfLine = -1;
                lineOpenedBy = -1;
                if (i >= length)
                    break;
                continue;  // the same glyph again, on the new line
            }
            // Wider than the width on a line of its own: it stays there and the layout goes on.
        }
        word.push_back(c);
        ++i;
        ++j;
    }
    // The unfinished word ends the text, and the terminator is added because setString copies up
    // to it.
    output.insert(output.end(), word.begin(), word.end());
    output.push_back(0);
    // The wrapped text becomes the display string and is laid out again; the initial string is
    // untouched, so the next updateLabel wraps from scratch.
    setString(output.data(), false);
}

void GxLabelBMFont::alignLines()
{
    // The unit t of a line has tag i + t + lineNumber, where i counts the units of earlier
    // non-empty lines and lineNumber the line feeds passed: in "ab\ncd" the d has tag 2 + 1 + 1 =
    // 4.
    const int n = m_sString ? utf16Length(m_sString) : 0;
    std::vector<unsigned short> line;
    int i = 0;
    int lineNumber = 0;
    const float contentWidth = getContentSize().width;
    for (int ctr = 0; ctr <= n; ++ctr) {
        // Index n reads as 0, so the last line ends like the others.
        const unsigned short c = ctr < n ? m_sString[ctr] : 0;
        if (c != kLineFeed && c != 0) {
            line.push_back(c);
            continue;
        }
        // An empty line only counts its line feed.
        if (line.empty()) {
            ++lineNumber;
            continue;
        }
        const int m = static_cast<int>(line.size());
        const int index = i + m - 1 + lineNumber;
        GxSprite* last = index < 0 ? nullptr : dynamic_cast<GxSprite*>(getChildByTag(index));
        if (!last)
            continue;  // the units count with the next line
        // The line's width is its last glyph's x plus half that glyph's width, unscaled, in label
        // points.
        const float lineWidth = last->getPosition().x + last->getContentSize().width / 2.0f;
        float shift = 0;
        // Right alignment shifts by the free width and centring by half of it: content width 100
        // and line width 60 give 40 or 20.
        if (m_nAlignment == kGxTextAlignmentRight)
            shift = contentWidth - lineWidth;
        else if (m_nAlignment == kGxTextAlignmentCenter)
            shift = contentWidth / 2.0f - lineWidth / 2.0f;
        // Nothing moves when the shift is 0; inside the loop, units whose tag has no node are
        // passed over.
        if (shift != 0) {
            for (int t = 0; t < m; ++t) {
                if (GxNode* glyph = getChildByTag(i + t + lineNumber)) {
                    const GxPoint p = glyph->getPosition();
                    glyph->setPosition(GxPoint(p.x + shift, p.y));
                }
            }
        }
        i += m;
        ++lineNumber;
        line.clear();
    }
}

void GxLabelBMFont::setAlignment(int alignment)
{
    m_nAlignment = alignment;
    updateLabel();
}

void GxLabelBMFont::setWidth(float width)
{
    m_fWidth = width;
    updateLabel();
}

void GxLabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace)
{
    m_bLineBreakWithoutSpaces = breakWithoutSpace;
    updateLabel();
}

bool GxLabelBMFont::isOpacityModifyRGB()
{
    return m_bIsOpacityModifyRGB;
}

// Pushed to every child with the colour protocol, so existing glyphs change at once and new ones
// take the flag when created.
void GxLabelBMFont::setOpacityModifyRGB(bool value)
{
    m_bIsOpacityModifyRGB = value;
    if (!m_pChildren)
        return;
    for (uint32_t i = 0; i < m_pChildren->count(); ++i)
        if (auto* child = dynamic_cast<GxRGBAProtocol*>(m_pChildren->objectAtIndex(i)))
            child->setOpacityModifyRGB(value);
}

uint8_t GxLabelBMFont::getOpacity()
{
    return m_cRealOpacity;
}

uint8_t GxLabelBMFont::getDisplayedOpacity()
{
    return m_cDisplayedOpacity;
}

void GxLabelBMFont::setOpacity(uint8_t opacity)
{
    // Both values are set, then the displayed value is recomputed from the parent's cascaded
    // opacity when cascading is on.
    m_cDisplayedOpacity = m_cRealOpacity = opacity;
    if (m_bCascadeOpacityEnabled)
        updateDisplayedOpacity(gxCascadedParentOpacity(m_pParent));
}

void GxLabelBMFont::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // The real opacity is combined with the parent's, and the result goes to all children.
    m_cDisplayedOpacity = gxModulateComponent(m_cRealOpacity, parentOpacity);
    gxPassOpacityToChildren(m_pChildren, m_cDisplayedOpacity);
}

bool GxLabelBMFont::isCascadeOpacityEnabled()
{
    return false;
}

void GxLabelBMFont::setCascadeOpacityEnabled(bool enabled)
{
    // The stored flag only decides whether setOpacity pulls in the parent's opacity.
    m_bCascadeOpacityEnabled = enabled;
}

const gxColor3B& GxLabelBMFont::getColor()
{
    return m_tRealColor;
}

const gxColor3B& GxLabelBMFont::getDisplayedColor()
{
    return m_tDisplayedColor;
}

void GxLabelBMFont::setColor(const gxColor3B& color)
{
    // Both colours are set, then the displayed colour is recomputed from the parent's cascaded
    // colour when cascading is on.
    m_tDisplayedColor = m_tRealColor = color;
    if (m_bCascadeColorEnabled)
        updateDisplayedColor(gxCascadedParentColor(m_pParent));
}

void GxLabelBMFont::updateDisplayedColor(const gxColor3B& parentColor)
{
    // Each channel is combined with the parent's separately, and the result is passed to all
    // children.
    m_tDisplayedColor.r = gxModulateComponent(m_tRealColor.r, parentColor.r);
    m_tDisplayedColor.g = gxModulateComponent(m_tRealColor.g, parentColor.g);
    m_tDisplayedColor.b = gxModulateComponent(m_tRealColor.b, parentColor.b);
    gxPassColorToChildren(m_pChildren, m_tDisplayedColor);
}

bool GxLabelBMFont::isCascadeColorEnabled()
{
    return false;
}

void GxLabelBMFont::setCascadeColorEnabled(bool enabled)
{
    // The stored flag only decides whether setColor pulls in the parent's colour.
    m_bCascadeColorEnabled = enabled;
}

}  // namespace g2d
