// On-screen controls layouts: named items with a destination rectangle, a locked flag and named
// looks (texture file and source rectangle), read from and written to layout XML files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/services/XMLParser.h"

// Layout textures; the renderer supplies the class (a plain texture of its own type).
class ZelGxTexture2D;

struct LayoutRect {
    int16_t x = 0;
    int16_t y = 0;
    int16_t w = 0;
    int16_t h = 0;
};

inline bool operator==(const LayoutRect& a, const LayoutRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

struct LayoutState {
    ZelGxTexture2D* texture = nullptr;
    std::string srcFile;
    LayoutRect srcRect;
};

struct LayoutItem {
    std::map<std::string, LayoutState> states;
    LayoutRect dstRect;
    bool locked = false;
    std::string name;
};

// Draws the source rectangle of the texture (texture pixels) into the destination rectangle
// (view pixels, y from the top of the view) as one textured strip.
void drawLayoutQuad(ZelGxTexture2D* texture, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh);

class ControlsLayout {
public:
    ControlsLayout() = default;
    // A copy holds its own references to the shared textures, so either layout may unload
    // without taking the other's textures away.
    ControlsLayout(const ControlsLayout& other);
    ControlsLayout& operator=(const ControlsLayout& other);
    // Textures still held stay in the shared cache: a layout is destroyed only when the process
    // ends, and the textures go with the GL context.
    ~ControlsLayout() = default;

    // Reads a layout file (from Documents or the resources) and loads its textures; items already
    // present stay unless the file redefines them.
    bool load(const char* fileName, bool fromDocuments);
    // Writes the layout to Documents; false when the file could not be written.
    bool save(const char* fileName) const;
    // The layout as save writes it.
    std::string toXml() const;

    void scale(int refWidth, int refHeight, int screenWidth, int screenHeight, float density);

    void loadTextures();
    void unloadTextures();
    bool texturesLoaded() const { return texturesLoaded_; }

    LayoutRect getItemRect(const char* name) const;
    LayoutItem* getItem(const char* name);
    void setItemRect(const char* name, const LayoutRect& rect);
    bool findItemAt(int32_t px, int32_t py, LayoutItem** item);
    bool findItemAtExcept(int32_t px, int32_t py, LayoutItem** item, const char* const* names, int count);
    bool findOverlappingItem(const char* name, const LayoutRect& rect, LayoutItem** item);

    const std::map<std::string, LayoutItem>& items() const { return items_; }

    // Draws the item in the named state, or else in its "default" state; nothing without loaded
    // textures, without such an item, or without either state. GL context, main thread.
    void drawItem(const char* itemName, const char* stateName) const;
    // The runner's view height that drawn items are flipped in: its landscape height for a
    // landscape layout, else its portrait height. The runner installs it; without it nothing is
    // drawn.
    using ViewHeightSource = int (*)(bool landscapeLayout);
    static void setViewHeightSource(ViewHeightSource source);
    static ViewHeightSource viewHeightSource();

    // The shared texture cache: a file used by several states or layouts is loaded once and
    // counts its users; releaseTexture drops one use, and the texture goes with its last user.
    // Names are looked up in the resource folders only: an absolute path or a ".." component is
    // refused (the custom layout is a user-writable file).
    static ZelGxTexture2D* loadTexture(const std::string& fileName);
    static void releaseTexture(const std::string& fileName);
    static void parseRect(LayoutRect* rect, const std::map<std::string, std::string>& attributes);

    // How textures are made and freed; until the renderer installs its functions, states keep no
    // texture.
    using TextureLoader = ZelGxTexture2D* (*)(const std::string& fileName);
    using TextureReleaser = void (*)(ZelGxTexture2D* texture);
    static void setTextureFunctions(TextureLoader loader, TextureReleaser releaser);

    void onXMLBegin(XMLParserBeginEvent event);
    void onXMLValue(XMLParserValueEvent event);
    void onXMLCData(XMLParserValueEvent event);
    void onXMLClose(XMLParserCloseEvent event);
    void onXMLError(XMLParserErrorEvent event);

private:
    std::map<std::string, LayoutItem> items_;
    bool texturesLoaded_ = false;
    LayoutItem* currentItem_ = nullptr;
    LayoutState* currentState_ = nullptr;
    std::string lastElement_;
    // The files whose textures this layout took from the shared cache, one entry per use.
    std::vector<std::string> heldTextures_;
    // The source file of the state being read is still being joined from its CDATA pieces.
    bool joiningSrcFile_ = false;
};
