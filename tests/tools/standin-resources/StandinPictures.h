// The front end's stand-in pictures: every picture the menus, scenes and option screens name, in
// a flat colour of its own, so that a screenshot tells them apart by pixel, and at sizes that lay
// every scene out inside the window with no two clickable items on one another, at 1024 x 768,
// 1280 x 800, 1440 x 900 and 1920 x 1080 (the scenes place their items from these sizes). Shared
// by the generator, which writes them, and the tests, which load them and look for their colours.
#pragma once

#include <cstdint>

namespace standin {

enum class Shape {
    Flat,   // the whole picture in its colour
    Frame,  // a 40-pixel border in its colour around a transparent middle
    Cloud,  // an ellipse in its colour, mostly transparent, on a transparent ground
    Bar,    // a band in its colour across the middle 51 of every 75 rows, clear above and below
};

struct Picture {
    const char* folder;  // below the resources; "" for a picture named by its bare file name
    const char* name;    // base name
    const char* suffix;  // aspect suffix ("_16_10", ...) or ""
    const char* ext;     // "png" or "jpg"
    int width;           // in points: pixels at the picture scale 1
    int height;
    Shape shape;
    bool samePixels = false;  // the same pixel size at every picture scale
};

// Backgrounds: a menu scene is laid out in its background's own size, and a background narrower
// than the window and a little taller than its proportions is stretched to cover it exactly (one as
// large as the window or larger is left at its size). So each aspect has its own, just under the
// smallest window of those proportions: 4:3 for 1024 x 768 (and, stretched, 1366 x 768), 16:10 for
// 1280 x 800 and 1440 x 900, 16:9 for 1280 x 720 and 1920 x 1080. On a window smaller than its
// background (800 x 600) a background is scaled to the window's width and its height is left, so it
// hangs over the window's top and bottom by what it is taller than the window's proportions: the
// 4:3 menu background is a single point taller than 4:3, which keeps the mode selection's high
// score, set two points above the background's bottom edge, on the window (at 768 points high the
// background hung 2.4 points over each edge). Splashes are scaled to fit by their own rule. The
// bars' strip ("slide") is 75 pixels high at every scale, the height the menus scale it to: at its
// own size a bar is as wide as the background and takes clicks only there. It is drawn 51 pixels
// high in its middle, clear above and below: the mode selection's difficulty title lies 10 points
// and half a label's height above its bar's middle, and a label fitted to the bar is at most 0.38
// of its 75 pixels high, so a bar drawn over all 75 pixels (18.75 points above its middle on
// 2-pixel pictures) hid the title's lower rows; drawn 51 pixels high it reaches 12.75 points, under
// the 17 points of the 14-point labels. Items that share a row of the menus (arrows, buttons,
// corner buttons) are lower than a twelfth of the smallest background, the rows' spacing. The tiled
// pictures ("slide", "fond_blanc") have power-of-two widths. The stage buttons are placed from
// their map's top edge and the map is centred on the information screen ("blue_screen"): the screen
// is tall enough, and each map as tall as its buttons need, for every button to stay on the screen
// (the third sequel's rise a button above the map's top and reach five buttons and 30 points below
// it).
inline constexpr Picture kPictures[] = {
    {"backgrounds", "menu_ppal", "", "png", 1272, 800, Shape::Flat},
    {"backgrounds", "menu_ppal", "_16_10", "png", 1272, 800, Shape::Flat},
    {"backgrounds", "menu_ppal", "_4_3", "png", 1016, 763, Shape::Flat},
    {"backgrounds", "menu_ppal", "_16_9", "png", 1272, 716, Shape::Flat},
    {"backgrounds", "bg_selectmission_vyfi_jet", "", "png", 1272, 800, Shape::Flat},
    {"backgrounds", "bg_selectmission_vyfi_jet", "_16_10", "png", 1272, 800, Shape::Flat},
    {"backgrounds", "bg_selectmission_vyfi_jet", "_4_3", "png", 1016, 768, Shape::Flat},
    {"backgrounds", "bg_selectmission_vyfi_jet", "_16_9", "png", 1272, 716, Shape::Flat},
    {"backgrounds", "bg_modefenetre", "", "png", 1280, 800, Shape::Flat},
    {"backgrounds", "bg_gameoptions_vide", "", "png", 680, 320, Shape::Flat},
    {"splashes", "splash_1", "", "png", 1280, 800, Shape::Flat},
    {"splashes", "splash_2", "", "png", 1280, 800, Shape::Flat},
    {"splashes", "splash_3", "", "png", 1280, 800, Shape::Flat},
    {"splashes", "gameover", "", "png", 1280, 800, Shape::Flat},
    {"splashes", "the_end", "", "jpg", 1280, 800, Shape::Flat},  // the one picture found as JPEG only
    {"images", "cloud", "", "png", 512, 256, Shape::Cloud},
    {"images", "vyrdan_logo", "", "png", 512, 160, Shape::Flat},
    {"images", "vyrdan", "", "png", 384, 160, Shape::Flat},
    {"images", "vyrdan_vyfi", "", "png", 384, 160, Shape::Flat},
    {"images", "vyrdan_vyfi2", "", "png", 384, 160, Shape::Flat},
    {"images", "vyrdan_vyjet", "", "png", 384, 160, Shape::Flat},
    {"images", "fond_blanc", "", "png", 64, 64, Shape::Flat},
    {"images", "plane", "", "png", 256, 128, Shape::Flat},
    {"images", "blue_screen", "", "png", 600, 420, Shape::Flat},
    {"images", "jet_vyrdan", "", "png", 400, 200, Shape::Flat},
    {"images", "jet_vyrdan_layer", "", "png", 400, 200, Shape::Flat},
    {"images", "screen", "", "png", 640, 280, Shape::Flat},
    {"images", "top_image", "", "png", 600, 48, Shape::Flat},
    {"images", "bottom_image", "", "png", 600, 48, Shape::Flat},
    {"images", "Vyrdan_credit", "", "png", 560, 440, Shape::Flat},
    {"images", "mission_select_arbo", "", "png", 480, 290, Shape::Flat},
    {"images", "mission_select_arbo2", "", "png", 480, 160, Shape::Flat},
    {"images", "vyrdan_arbo", "", "png", 480, 160, Shape::Flat},
    {"menus", "slide", "", "png", 256, 75, Shape::Bar, true},
    {"menus", "slide_roll", "", "png", 256, 75, Shape::Bar, true},
    {"menus", "full_slide", "", "png", 400, 40, Shape::Flat},
    {"menus", "full_slide_roll", "", "png", 400, 40, Shape::Flat},
    {"menus", "mini_slide", "", "png", 200, 60, Shape::Flat},
    {"menus", "mini_slide_red", "", "png", 200, 60, Shape::Flat},
    {"menus", "arrow_left", "", "png", 48, 48, Shape::Flat},
    {"menus", "blue_button", "", "png", 240, 40, Shape::Flat},
    {"menus", "blue_button_roll", "", "png", 240, 40, Shape::Flat},
    {"menus", "red_button", "", "png", 240, 40, Shape::Flat},
    {"menus", "keyboard", "", "png", 64, 64, Shape::Flat},
    {"menus", "pad", "", "png", 64, 64, Shape::Flat},
    {"menus", "game1", "", "png", 320, 320, Shape::Flat},
    {"menus", "game2", "", "png", 320, 320, Shape::Flat},
    {"menus", "game3", "", "png", 320, 320, Shape::Flat},
    {"menus", "game4", "", "png", 320, 320, Shape::Flat},
    {"menus", "vignette_arbo", "", "png", 64, 64, Shape::Flat},
    {"menus", "vignette_arbo_lock", "", "png", 64, 64, Shape::Flat},
    {"menus", "vignette_arbo_lock_roll", "", "png", 64, 64, Shape::Flat},
    {"menus", "btn_gameoptions", "", "png", 260, 50, Shape::Flat},
    {"menus", "btn_gameoptions_roll", "", "png", 260, 50, Shape::Flat},
    {"", "bg_cadre_fenetre", "", "png", 1280, 800, Shape::Frame},
};

inline constexpr int kPictureCount = int(sizeof kPictures / sizeof kPictures[0]);

// The colour of the picture at an index of the table: 0xRRGGBB, every channel in 30..129, so that
// the labels' white text reads on any of them, and no two pictures alike (the multipliers are
// prime to 100, so the red channel alone tells the first 100 apart). "fond_blanc" is white, as
// the flash that tiles it is.
constexpr bool sameName(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

constexpr uint32_t pictureColour(int index) {
    if (sameName(kPictures[index].name, "fond_blanc")) return 0xFFFFFF;
    const uint32_t r = 30 + uint32_t(index * 67 % 100);
    const uint32_t g = 30 + uint32_t(index * 131 % 100);
    const uint32_t b = 30 + uint32_t(index * 29 % 100);
    return r << 16 | g << 8 | b;
}

// The colour pickers' sprite sheet: its frames, in the order the sheet places them left to right.
struct SheetFrame {
    const char* name;
    int width;
    int height;
};
inline constexpr SheetFrame kColourPickerFrames[] = {
    {"menuColourPanelBackground.png", 200, 200}, {"huePickerBackground.png", 160, 160},
    {"colourPickerBackground.png", 100, 100},    {"colourPickerOverlay.png", 100, 100},
    {"colourPickerShadow.png", 100, 100},        {"colourPicker.png", 20, 20},
};
inline constexpr const char* kColourPickerSheet = "extensions/GxControlColourPickerSpriteSheet";

}  // namespace standin
