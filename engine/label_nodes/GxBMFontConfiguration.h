// A parsed bitmap-font description: line height, the glyph image's path, one record per glyph,
// the kerning pairs and the set of defined character ids. Configurations are shared through a
// process-wide cache keyed by the description's file name as passed. Main thread only.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/base/GxGeometry.h"
#include "engine/base/GxObject.h"

namespace g2d {

// One glyph, in pixels of the glyph image (origin at its top left).
struct _BMFontDef {
    uint32_t charID;
    GxRect rect;
    int16_t xOffset;  // added to the pen position before drawing
    int16_t yOffset;  // from the top of the line to the top of the glyph
    int16_t xAdvance;  // how far the pen moves after the glyph
};

struct _BMFontPadding {
    int left;
    int top;
    int right;
    int bottom;
};

// (first << 16) | (second & 0xFFFF), on 32 bits.
inline uint32_t bmFontKerningKey(uint32_t first, uint32_t second)
{
    return (first << 16) | (second & 0xFFFFu);
}

class GxBMFontConfiguration : public GxObject {
public:
    GxBMFontConfiguration();
    ~GxBMFontConfiguration() override;

    // Null when the file cannot be read.
    static GxBMFontConfiguration* create(const char* fntFile);
    bool initWithFntFile(const char* fntFile);

    const char* getAtlasName() const { return m_sAtlasName.c_str(); }
    // Null only before a successful parse.
    std::set<uint32_t>* getCharacterSet() const { return m_pCharacterSet; }
    int getCommonHeight() const { return m_nCommonHeight; }
    const _BMFontPadding& getPadding() const { return m_tPadding; }
    // Null when the id has no glyph; a later line with the same id replaces an earlier one.
    const _BMFontDef* glyph(uint32_t charID) const;
    // 0 when the pair has no kerning line.
    int kerningAmount(uint32_t key) const;
    bool hasKerning() const { return !m_kerning.empty(); }

private:
    // Null (and no set kept) when the file cannot be read.
    std::set<uint32_t>* parseConfigFile(const char* fntFile);
    void parseInfo(const std::string& line);
    void parseCommon(const std::string& line);
    void parsePage(const std::string& line, const char* fntFile);
    void parseCharacter(const std::string& line, std::set<uint32_t>* characterSet);
    void parseKerning(const std::string& line);
    void purgeFontDefDictionary();
    void purgeKerningDictionary();

    std::unordered_map<uint32_t, _BMFontDef> m_glyphs;
    int m_nCommonHeight;
    _BMFontPadding m_tPadding;
    std::string m_sAtlasName;
    std::unordered_map<uint32_t, int32_t> m_kerning;
    std::set<uint32_t>* m_pCharacterSet;  // owned
};

// The shared cache: the configuration stored under exactly that name, read and stored on first
// use. Null, with nothing stored, when the file cannot be read.
GxBMFontConfiguration* FNTConfigLoadFile(const char* fntFile);
// Releases every cached configuration and the cache; labels keep the ones they hold.
void FNTConfigRemoveCache();

}  // namespace g2d
