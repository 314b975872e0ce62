#include "game/services/ControlsLayout.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/FilePaths.h"
#include "engine/renderer/GxGL.h"
#include "engine/renderer/GxGLProgram.h"
#include "engine/renderer/GxGLStateCache.h"
#include "game/services/ZelGxTexture2D.h"
#include "platform/AtomicFile.h"
#include "platform/XmlFile.h"
#include "engine/base/GxLog.h"
#include "log/Log.h"

namespace {

// One entry per file: the texture and the number of uses that layouts hold of it.
struct CachedTexture {
    ZelGxTexture2D* texture;
    int users;
};

std::map<std::string, CachedTexture>& layoutTextureCache() {
    static std::map<std::string, CachedTexture> cache;
    return cache;
}

ControlsLayout::TextureLoader g_loader = loadLayoutTexture;
ControlsLayout::TextureReleaser g_releaser = releaseLayoutTexture;
ControlsLayout::ViewHeightSource g_viewHeight = nullptr;

// Decimal as the layout files write it: leading spaces and a sign, stops at the first other
// character, no digits give 0; kept in 16 bits.
int16_t parseCoordinate(const std::string& text) {
    errno = 0;
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<int16_t>(static_cast<int>(v));
}

// Attribute text inside double quotes: markup characters become references, and so do the
// white-space characters an XML reader would otherwise turn into plain spaces.
std::string escapeAttribute(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            default: out += c;
        }
    }
    return out;
}

// A CDATA section ends at the first "]]>": one inside the text is split across two sections,
// which a reader joins again.
std::string cdata(const std::string& text) {
    std::string out = "<![CDATA[";
    size_t from = 0;
    for (size_t at; (at = text.find("]]>", from)) != std::string::npos; from = at + 2) {
        out.append(text, from, at + 2 - from);
        out += "]]><![CDATA[";
    }
    out.append(text, from, std::string::npos);
    out += "]]>";
    return out;
}

// Layout texture names are relative to the resource folders; the custom layout is a file the
// user can edit, so a name must not lead out of them.
bool staysInsideResources(const std::string& name) {
    if (!name.empty() && name[0] == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

std::string rectAttributes(const LayoutRect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, " x=\"%d\" y=\"%d\" w=\"%d\" h=\"%d\" />", r.x, r.y, r.w, r.h);
    return buf;
}

bool contains(const LayoutRect& r, int32_t px, int32_t py) {
    return r.x <= px && px <= r.x + r.w && r.y <= py && py <= r.y + r.h;
}

}  // namespace

ControlsLayout::ControlsLayout(const ControlsLayout& other)
    : items_(other.items_), texturesLoaded_(other.texturesLoaded_) {
    // Every file the other layout holds is cached: this only counts the new user.
    for (const std::string& file : other.heldTextures_) loadTexture(file);
    heldTextures_ = other.heldTextures_;
}

ControlsLayout& ControlsLayout::operator=(const ControlsLayout& other) {
    if (this == &other) return *this;
    // The new uses are taken before the old ones go, so a texture both layouts use stays loaded.
    std::vector<std::string> previous;
    previous.swap(heldTextures_);
    for (const std::string& file : other.heldTextures_) loadTexture(file);
    heldTextures_ = other.heldTextures_;
    items_ = other.items_;
    texturesLoaded_ = other.texturesLoaded_;
    currentItem_ = nullptr;
    currentState_ = nullptr;
    lastElement_.clear();
    joiningSrcFile_ = false;
    for (const std::string& file : previous) releaseTexture(file);
    return *this;
}

void ControlsLayout::setTextureFunctions(TextureLoader loader, TextureReleaser releaser) {
    g_loader = loader;
    g_releaser = releaser;
}

bool ControlsLayout::load(const char* fileName, bool fromDocuments) {
    char* absolute = fromDocuments ? getDocumentsFilePath(fileName) : getResourceFilePath(fileName);
    const std::string path = absolute ? absolute : (fileName ? fileName : "");
    std::free(absolute);
    std::string text, reason;
    switch (vy::readXmlFile(path, &text, &reason)) {
        case vy::XmlRead::Missing:
            // Most sizes have no layout of their own, and the player's own layout is optional: the
            // callers fall back and say so when the fallback fails too.
            g2d::debugLog("Can't find %s\n", path.c_str());
            return false;
        case vy::XmlRead::Unreadable:
        case vy::XmlRead::Refused:
            // Like a missing file: the layout keeps what it had.
            vy::log::info("Can't read %s (%s)\n", path.c_str(), reason.c_str());
            return false;
        case vy::XmlRead::Ok: break;
    }

    XMLParser parser;
    parser.beginSubscriber = [this](XMLParserBeginEvent e) { onXMLBegin(e); };
    parser.valueSubscriber = [this](XMLParserValueEvent e) { onXMLValue(e); };
    parser.cdataSubscriber = [this](XMLParserValueEvent e) { onXMLCData(e); };
    parser.closeSubscriber = [this](XMLParserCloseEvent e) { onXMLClose(e); };
    parser.errorSubscriber = [this](XMLParserErrorEvent e) { onXMLError(e); };
    bool ok = parser.parse(text.c_str());
    if (!ok) vy::log::info("%s is damaged (%s)\n", path.c_str(), parser.errorDescription().c_str());
    currentItem_ = nullptr;
    currentState_ = nullptr;
    joiningSrcFile_ = false;

    // The textures are loaded afresh; the uses held before go after, so files the layout keeps
    // using are not loaded twice.
    std::vector<std::string> previous;
    previous.swap(heldTextures_);
    texturesLoaded_ = false;
    loadTextures();
    for (const std::string& file : previous) releaseTexture(file);
    return ok;
}

std::string ControlsLayout::toXml() const {
    std::string out = "<layout>\n";
    for (const auto& [name, item] : items_) {
        out += "\t<item name=\"" + escapeAttribute(name) + "\" locked=\"" + (item.locked ? "yes" : "no") + "\">\n";
        for (const auto& [stateName, state] : item.states) {
            out += "\t\t<state name=\"" + escapeAttribute(stateName) + "\">\n";
            out += "\t\t\t<srcFile>" + cdata(state.srcFile) + "</srcFile>\n";
            out += "\t\t\t<srcRect" + rectAttributes(state.srcRect) + "\n";
            out += "\t\t</state>\n";
        }
        out += "\t\t<dstRect" + rectAttributes(item.dstRect) + "\n";
        out += "\t</item>\n";
    }
    out += "</layout>\n";
    return out;
}

bool ControlsLayout::save(const char* fileName) const {
    char* path = getDocumentsFilePath(fileName);
    std::string xml = toXml();
    // Replaced whole through a temporary file, so a failed write keeps the previous layout.
    bool ok = path && vy::writeFileAtomically(path, xml.data(), xml.size());
    if (!ok) {
        vy::log::info("Can't create file %s...", path ? path : fileName);
    }
    std::free(path);
    return ok;
}

void ControlsLayout::scale(int refW, int refH, int scrW, int scrH, float density) {
    g2d::debugLog("scale factor %f, density %f\n", double(float(refW + refH) / float(scrW + scrH)), double(density));
    if (refW == 0 || refH == 0) return;
    for (auto& entry : items_) {
        LayoutRect& r = entry.second.dstRect;
        int x = r.x * scrW / refW;
        int y = r.y * scrH / refH;
        int w = r.w * scrW / refW;
        int h = r.h * scrH / refH;
        if (w != h) w = h = (w + h) / 2;
        // Keep the distance to the nearer screen edge, scaled by the density.
        x = x > scrW / 2 ? scrW - int(float(scrW - x) * density) : int(float(x) * density);
        y = y > scrH / 2 ? scrH - int(float(scrH - y) * density) : int(float(y) * density);
        int size = int(float(w) * density);
        if (x <= 3) x = 4;
        if (y <= 3) y = 4;
        if (x + size > scrW - 4) x = scrW - 4 - size;
        if (y + size > scrH - 4) y = scrH - 4 - size;
        r.x = int16_t(x);
        r.y = int16_t(y);
        r.w = int16_t(size);
        r.h = int16_t(size);
    }
}

void ControlsLayout::loadTextures() {
    if (texturesLoaded_) return;
    for (auto& item : items_)
        for (auto& state : item.second.states) {
            state.second.texture = loadTexture(state.second.srcFile);
            if (state.second.texture) heldTextures_.push_back(state.second.srcFile);
        }
    texturesLoaded_ = true;
    g2d::debugLog("Layout textures loaded\n");
}

void ControlsLayout::unloadTextures() {
    if (!texturesLoaded_) return;
    for (const std::string& file : heldTextures_) releaseTexture(file);
    heldTextures_.clear();
    // The pointers would outlive a texture whose last user this layout was.
    for (auto& item : items_)
        for (auto& state : item.second.states) state.second.texture = nullptr;
    texturesLoaded_ = false;
    g2d::debugLog("Layout textures unloaded\n");
}

ZelGxTexture2D* ControlsLayout::loadTexture(const std::string& fileName) {
    if (!staysInsideResources(fileName)) {
        vy::log::info("Layout texture %s refused: not inside the resource folders\n", fileName.c_str());
        return nullptr;
    }
    auto& cache = layoutTextureCache();
    auto it = cache.find(fileName);
    if (it != cache.end()) {
        ++it->second.users;
        return it->second.texture;
    }
    // A file that can't be loaded gives the state no texture; it is tried again next time.
    ZelGxTexture2D* texture = g_loader ? g_loader(fileName) : nullptr;
    if (texture) cache[fileName] = CachedTexture{texture, 1};
    return texture;
}

void ControlsLayout::releaseTexture(const std::string& fileName) {
    auto& cache = layoutTextureCache();
    auto it = cache.find(fileName);
    if (it == cache.end() || --it->second.users > 0) return;
    g2d::debugLog("Releasing %s\n", fileName.c_str());
    if (g_releaser) g_releaser(it->second.texture);
    cache.erase(it);
}

void ControlsLayout::setViewHeightSource(ViewHeightSource source) { g_viewHeight = source; }

ControlsLayout::ViewHeightSource ControlsLayout::viewHeightSource() { return g_viewHeight; }

void ControlsLayout::drawItem(const char* itemName, const char* stateName) const {
    if (!texturesLoaded_) return;
    auto item = items_.find(itemName ? itemName : "");
    if (item == items_.end()) return;
    const auto& states = item->second.states;
    auto state = states.find(stateName ? stateName : "");
    if (state == states.end()) state = states.find("default");
    if (state == states.end()) return;
    const LayoutRect& src = state->second.srcRect;
    const LayoutRect& dst = item->second.dstRect;
    drawLayoutQuad(state->second.texture, src.x, src.y, src.w, src.h, dst.x, dst.y, dst.w, dst.h);
}

void drawLayoutQuad(ZelGxTexture2D* texture, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh) {
    // A state whose picture could not be loaded has no texture to draw.
    if (!texture || !g_viewHeight || texture->getPixelsWide() == 0 || texture->getPixelsHigh() == 0) return;
    const float pw = float(texture->getPixelsWide()), ph = float(texture->getPixelsHigh());
    const float maxS = texture->getMaxS(), maxT = texture->getMaxT();
    const float s0 = float(sx) / pw * maxS, t0 = float(sy) / ph * maxT;
    const float s1 = s0 + float(sw) / pw * maxS, t1 = t0 + float(sh) / ph * maxT;
    const float h = float(g_viewHeight(AppConfig::getInstance()->isLandscapeLayout() != 0));
    // The layout counts y from the top of the view, GL from its bottom.
    const float left = float(dx), right = float(dx + dw);
    const float bottom = h - float(dy) - float(dh), top = h - float(dy);
    const GLfloat vertices[] = {left, bottom, right, bottom, left, top, right, top};
    const GLfloat coordinates[] = {s0, t1, s1, t1, s0, t0, s1, t0};
    g2d::glStateEnableVertexAttribs(g2d::kGxVertexAttribFlag_Position | g2d::kGxVertexAttribFlag_TexCoords);
    if (g2d::GxGLProgram* program = texture->getShaderProgram()) {
        program->use();
        program->setUniformsForBuiltins();
    }
    g2d::glStateBindTexture2D(texture->getName());
    glVertexAttribPointer(g2d::kGxVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(g2d::kGxVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

LayoutRect ControlsLayout::getItemRect(const char* name) const {
    auto it = items_.find(name ? name : "");
    return it == items_.end() ? LayoutRect{} : it->second.dstRect;
}

LayoutItem* ControlsLayout::getItem(const char* name) {
    auto it = items_.find(name ? name : "");
    return it == items_.end() ? nullptr : &it->second;
}

void ControlsLayout::setItemRect(const char* name, const LayoutRect& rect) {
    if (LayoutItem* item = getItem(name)) item->dstRect = rect;
}

bool ControlsLayout::findItemAt(int32_t px, int32_t py, LayoutItem** item) {
    return findItemAtExcept(px, py, item, nullptr, 0);
}

bool ControlsLayout::findItemAtExcept(int32_t px, int32_t py, LayoutItem** item, const char* const* names, int count) {
    for (auto& entry : items_) {
        bool skipped = false;
        for (int i = 0; i < count && names; ++i)
            if (names[i] && entry.first == names[i]) skipped = true;
        if (skipped || !contains(entry.second.dstRect, px, py)) continue;
        if (item) *item = &entry.second;
        return true;
    }
    return false;
}

bool ControlsLayout::findOverlappingItem(const char* name, const LayoutRect& r, LayoutItem** item) {
    auto self = items_.find(name ? name : "");
    if (self == items_.end()) return false;
    for (auto& entry : items_) {
        if (entry.first == self->first) continue;
        const LayoutRect& o = entry.second.dstRect;
        // Touching edges count as overlapping; the sums wrap in 16 bits as the rectangles do.
        bool overlaps = int16_t(r.x + r.w) >= o.x && int16_t(o.x + o.w) >= r.x &&
                        int16_t(r.y + r.h) >= o.y && int16_t(o.y + o.h) >= r.y;
        if (!overlaps) continue;
        if (entry.second.locked) return false;
        if (item) *item = &entry.second;
        return true;
    }
    return false;
}

void ControlsLayout::parseRect(LayoutRect* rect, const std::map<std::string, std::string>& attributes) {
    auto set = [&](const char* key, int16_t* field) {
        auto it = attributes.find(key);
        if (it != attributes.end()) *field = parseCoordinate(it->second);
    };
    set("x", &rect->x);
    set("y", &rect->y);
    set("w", &rect->w);
    set("h", &rect->h);
}

void ControlsLayout::onXMLBegin(XMLParserBeginEvent event) {
    const std::string& element = *event.name;
    const auto& attributes = *event.attributes;
    lastElement_ = element;
    joiningSrcFile_ = false;
    if (element == "item") {
        auto name = attributes.find("name");
        if (name == attributes.end()) {
            vy::log::info("!!! WARNING missing attribute 'name' for item %ld\n", long(items_.size()));
            return;
        }
        if (name->second.empty()) vy::log::info("!!! WARNING empty name for item %ld\n", long(items_.size()));
        LayoutItem fresh;
        fresh.name = name->second;
        LayoutItem& item = items_[name->second] = fresh;
        currentItem_ = &item;
        currentState_ = nullptr;
        auto locked = attributes.find("locked");
        if (locked == attributes.end())
            vy::log::info("!!! WARNING missing attribute 'locked' for item %s\n", name->second.c_str());
        else
            item.locked = locked->second == "yes";
    } else if (element == "state") {
        if (!currentItem_) return;
        auto name = attributes.find("name");
        if (name == attributes.end()) return;
        if (name->second.empty())
            vy::log::info("!!! WARNING empty name for state %ld of element\n", long(currentItem_->states.size()));
        LayoutState& state = currentItem_->states[name->second] = LayoutState{};
        currentState_ = &state;
    } else if (element == "srcRect") {
        if (currentState_) parseRect(&currentState_->srcRect, attributes);
    } else if (element == "dstRect") {
        if (currentItem_) parseRect(&currentItem_->dstRect, attributes);
    }
}

void ControlsLayout::onXMLValue(XMLParserValueEvent) {}

void ControlsLayout::onXMLCData(XMLParserValueEvent event) {
    if (lastElement_ != "srcFile" || !currentState_) return;
    // A name holding "]]>" is written as adjacent sections: they make one name again.
    if (joiningSrcFile_)
        currentState_->srcFile += *event.text;
    else
        currentState_->srcFile = *event.text;
    joiningSrcFile_ = true;
}

void ControlsLayout::onXMLClose(XMLParserCloseEvent event) {
    joiningSrcFile_ = false;
    if (*event.name == "state") currentState_ = nullptr;
    else if (*event.name == "item") {
        currentItem_ = nullptr;
        currentState_ = nullptr;
    }
}

void ControlsLayout::onXMLError(XMLParserErrorEvent) { vy::log::info("XML Parser Error\n"); }
