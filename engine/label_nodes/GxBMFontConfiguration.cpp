// Reading a bitmap-font description. Each line is classified by its first characters; a value is
// read from the token that starts at the first occurrence of its key ("lineHeight=") and runs to
// the next space, and the number must follow the key directly (leading white space aside).
// Numbers that do not fit keep their low bits, as a 32-bit or 16-bit conversion would. A line
// that lacks a key its kind reads is skipped whole, so a partial glyph or kerning pair is never
// stored.
#include "engine/label_nodes/GxBMFontConfiguration.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/GxDictionary.h"
#include "engine/base/GxEngineLog.h"
#include "engine/base/GxFileUtils.h"
#include "engine/base/GxString.h"
#include "engine/renderer/GxImage.h"

namespace g2d {

namespace {

// Configurations by file name as passed to FNTConfigLoadFile; made on its first call and destroyed
// by FNTConfigRemoveCache, after which the next load makes a new one.
GxDictionary* s_configurations = nullptr;

// The text after the key inside the key's token, or false when the line lacks the key.
bool valueText(const std::string& line, const char* key, std::string& value)
{
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return false;
    // Example: in "common lineHeight=32 base=26" the key "lineHeight=" is found at 7, its value
    // starts at 18 and the next space is at 20, giving "32"; with "lineHeight= 32" the space comes
    // right after the key, so the value is empty and every number reader fails.
    const size_t start = at + std::strlen(key);
    const size_t space = line.find(' ', at);
    const size_t end = space == std::string::npos ? line.size() : space;
    value = start < end ? line.substr(start, end - start) : std::string();
    return true;
}

// Signed decimal, reading up to the first character that does not fit; false without a digit.
bool readLong(const std::string& line, const char* key, long long& out)
{
    std::string text;
    if (!valueText(line, key, text))
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll skips leading white space and stops at the first non-digit, so "12px" reads 12; out
    // of range it saturates, so the low bits taken later are those of the largest or smallest long
    // long.
    const long long v = std::strtoll(begin, &end, 10);
    if (end == begin)
        return false;
    out = v;
    return true;
}

bool readInt(const std::string& line, const char* key, int32_t& out)
{
    long long v = 0;
    if (!readLong(line, key, v))
        return false;
    // Going through unsigned keeps the low 32 bits: 4294967297 becomes 1 and -1 stays -1.
    out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(v)));
    return true;
}

bool readShort(const std::string& line, const char* key, int16_t& out)
{
    long long v = 0;
    if (!readLong(line, key, v))
        return false;
    // Low 16 bits: 70000 becomes 4464 and 40000 becomes -25536.
    out = static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long long>(v)));
    return true;
}

bool readUnsigned(const std::string& line, const char* key, uint32_t& out)
{
    std::string text;
    if (!valueText(line, key, text))
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoull accepts a minus sign and negates, so "-1" becomes the largest value and is
    // 0xFFFFFFFF after the cast.
    const unsigned long long v = std::strtoull(begin, &end, 10);
    if (end == begin)
        return false;
    out = static_cast<uint32_t>(v);
    return true;
}

bool readFloat(const std::string& line, const char* key, float& out)
{
    std::string text;
    if (!valueText(line, key, text))
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    const float v = std::strtof(begin, &end);
    if (end == begin)
        return false;
    out = v;
    return true;
}

bool startsWith(const std::string& line, const char* prefix)
{
    // A line shorter than the prefix compares unequal, so it matches nothing.
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

GxBMFontConfiguration::GxBMFontConfiguration()
    : m_nCommonHeight(0), m_tPadding{0, 0, 0, 0}, m_pCharacterSet(nullptr)
{
}

GxBMFontConfiguration::~GxBMFontConfiguration()
{
    purgeFontDefDictionary();
    purgeKerningDictionary();
    m_sAtlasName.clear();
    delete m_pCharacterSet;
}

GxBMFontConfiguration* GxBMFontConfiguration::create(const char* fntFile)
{
    GxBMFontConfiguration* configuration = new GxBMFontConfiguration();
    if (!configuration->initWithFntFile(fntFile)) {
        delete configuration;
        return nullptr;
    }
    configuration->autorelease();
    return configuration;
}

bool GxBMFontConfiguration::initWithFntFile(const char* fntFile)
{
    // A second init clears glyphs and kerning but keeps height, padding and image name from the
    // earlier file unless the new one sets them again; a failed parse leaves the character set
    // null.
    purgeFontDefDictionary();
    purgeKerningDictionary();
    delete m_pCharacterSet;
    m_pCharacterSet = parseConfigFile(fntFile);
    return m_pCharacterSet != nullptr;
}

const _BMFontDef* GxBMFontConfiguration::glyph(uint32_t charID) const
{
    auto it = m_glyphs.find(charID);
    return it == m_glyphs.end() ? nullptr : &it->second;
}

int GxBMFontConfiguration::kerningAmount(uint32_t key) const
{
    auto it = m_kerning.find(key);
    return it == m_kerning.end() ? 0 : it->second;
}

std::set<uint32_t>* GxBMFontConfiguration::parseConfigFile(const char* fntFile)
{
    if (!fntFile)
        return nullptr;
    const std::string fullPath = GxFileUtils::sharedFileUtils()->fullPathForFilename(fntFile);
    GxString* contents = GxString::createWithContentsOfFile(fullPath.c_str());
    if (!contents) {
        engineLogOnce(fullPath, "bitmap font \"%s\" not loaded: %s", fullPath.c_str(),
                      pathExists(fullPath.c_str()) ? "cannot be read" : "no such file");
        return nullptr;
    }
    std::set<uint32_t>* characterSet = new std::set<uint32_t>();
    const std::string text(contents->getCString(), contents->length());

    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(begin, end - begin);
        // Past a last line without a newline this steps beyond the end and stops the loop; a
        // carriage return before a newline stays in the line, where the number readers stop at it.
        begin = end + 1;

        // "chars c" is tested before "char" because that line also starts with "char"; a line of
        // any other kind falls through every test and is ignored.
        if (startsWith(line, "info face"))
            parseInfo(line);
        else if (startsWith(line, "common lineHeight"))
            parseCommon(line);
        else if (startsWith(line, "page id"))
            parsePage(line, fntFile);
        else if (startsWith(line, "chars c"))
            continue;  // the character count
        else if (startsWith(line, "char"))
            parseCharacter(line, characterSet);
        else if (startsWith(line, "kerning first"))
            parseKerning(line);
    }
    return characterSet;
}

void GxBMFontConfiguration::parseInfo(const std::string& line)
{
    std::string text;
    if (!valueText(line, "padding=", text))
        return;
    int top = 0, right = 0, bottom = 0, left = 0;
    // The four numbers in file order are top, right, bottom and left.
    long long v[4];
    const char* p = text.c_str();
    // The token ends at a space, so "padding=1, 2,3,4" leaves an empty number after the first
    // comma and the whole line is dropped, keeping the earlier padding; text after the fourth
    // number is ignored.
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*p != ',')
                return;
            ++p;
        }
        char* end = nullptr;
        v[i] = std::strtoll(p, &end, 10);
        if (end == p)
            return;
        p = end;
    }
    top = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(v[0])));
    right = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(v[1])));
    bottom = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(v[2])));
    left = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(v[3])));
    // Example: "padding=1,2,3,4" stores left 4, top 1, right 2 and bottom 3.
    m_tPadding = _BMFontPadding{left, top, right, bottom};
}

void GxBMFontConfiguration::parseCommon(const std::string& line)
{
    int32_t height = 0;
    if (readInt(line, "lineHeight=", height))
        m_nCommonHeight = height;
    // scaleW=, scaleH= and pages= carry nothing the labels use.
}

void GxBMFontConfiguration::parsePage(const std::string& line, const char* fntFile)
{
    // The page number is not used: a font has one image.
    const size_t open = line.find('"');
    if (open == std::string::npos)
        return;
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos)
        return;
    // The image name is the text between the first two double quotes anywhere on the line,
    // resolved beside the description file; without a closing quote the earlier name stays, and a
    // later page line replaces it.
    const std::string image = line.substr(open + 1, close - open - 1);
    m_sAtlasName = GxFileUtils::sharedFileUtils()->fullPathFromRelativeFile(image.c_str(), fntFile);
}

void GxBMFontConfiguration::parseCharacter(const std::string& line, std::set<uint32_t>* characterSet)
{
    _BMFontDef def;
    float x = 0, y = 0, width = 0, height = 0;
    // The chain stops at the first missing key, so def, which starts uninitialised, is stored only
    // once all eight fields are set.
    if (!readUnsigned(line, "id=", def.charID) || !readFloat(line, "x=", x) || !readFloat(line, "y=", y) ||
        !readFloat(line, "width=", width) || !readFloat(line, "height=", height) ||
        !readShort(line, "xoffset=", def.xOffset) || !readShort(line, "yoffset=", def.yOffset) ||
        !readShort(line, "xadvance=", def.xAdvance))
        return;
    def.rect = GxRect(x, y, width, height);
    m_glyphs[def.charID] = def;
    // A repeated id replaces the stored glyph while the set, which ignores duplicates, keeps one
    // entry.
    characterSet->insert(def.charID);
}

void GxBMFontConfiguration::parseKerning(const std::string& line)
{
    int32_t first = 0, second = 0, amount = 0;
    if (!readInt(line, "first=", first) || !readInt(line, "second=", second) || !readInt(line, "amount=", amount))
        return;
    // Example: first=65 second=86 gives key 65 * 65536 + 86 = 4259926; a negative second keeps its
    // low 16 bits, and first ids agreeing in their low 16 bits share a key, the later line
    // winning.
    m_kerning[bmFontKerningKey(static_cast<uint32_t>(first), static_cast<uint32_t>(second))] = amount;
}

void GxBMFontConfiguration::purgeFontDefDictionary()
{
    m_glyphs.clear();
}

void GxBMFontConfiguration::purgeKerningDictionary()
{
    m_kerning.clear();
}

GxBMFontConfiguration* FNTConfigLoadFile(const char* fntFile)
{
    if (!fntFile)
        return nullptr;
    if (!s_configurations)
        s_configurations = new GxDictionary();
    // Lookup is by the exact string, so two spellings of one path are separate entries.
    if (GxObject* cached = s_configurations->objectForKey(std::string(fntFile)))
        return static_cast<GxBMFontConfiguration*>(cached);
    GxBMFontConfiguration* configuration = GxBMFontConfiguration::create(fntFile);
    // A failed load stores nothing, so the next call with the same name tries the file again.
    if (configuration)
        s_configurations->setObject(configuration, std::string(fntFile));
    return configuration;
}

void FNTConfigRemoveCache()
{
    if (!s_configurations)
        return;
    s_configurations->removeAllObjects();
    s_configurations->release();
    // Cleared so the next load makes a new cache instead of touching the released one.
    s_configurations = nullptr;
}

}  // namespace g2d
