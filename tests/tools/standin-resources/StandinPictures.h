// The front end's stand-in pictures: every picture the menus, scenes and option screens name, at
// a plausible size and in a flat colour of its own, so that a screenshot tells them apart by
// pixel. Shared by the generator, which writes them, and the tests, which load them and look for
// their colours.
#pragma once

#include <cstdint>

namespace standin {

enum class Shape {
    Flat,   // the whole picture in its colour
    Frame,  // a 40-pixel border in its colour around a transparent middle
    Cloud,  // an ellipse in its colour, half transparent, on a transparent ground
    Map,    // its colour with a grid of 4 x 3 light discs where stage buttons go
};

struct Picture {
    const char* folder;  // below the resources; "" for a picture named by its bare file name
    const char* name;    // base name
    const char* suffix;  // aspect suffix ("_16_10", ...) or ""
    const char* ext;     // "png" or "jpg"
    int width;
    int height;
    Shape shape;
};

// Backgrounds and splashes cover a 1280 x 800 window; the tiled pictures ("slide", "fond_blanc")
// have power-of-two widths; the stage maps leave room for 7, 8 and 12 stage buttons.
inline constexpr Picture kPictures[] = {
    {"backgrounds", "menu_ppal", "", "png", 1280, 800, Shape::Flat},
    {"backgrounds", "menu_ppal", "_16_10", "png", 1280, 800, Shape::Flat},
    {"backgrounds", "bg_selectmission_vyfi_jet", "", "png", 1280, 800, Shape::Flat},
    {"backgrounds", "bg_modefenetre", "", "png", 1280, 800, Shape::Flat},
    {"backgrounds", "bg_gameoptions_vide", "", "png", 1280, 800, Shape::Flat},
    {"splashes", "splash_1", "", "png", 1280, 800, Shape::Flat},
    {"splashes", "splash_2", "", "png", 1280, 800, Shape::Flat},
    {"splashes", "splash_3", "", "png", 1280, 800, Shape::Flat},
    {"splashes", "gameover", "", "png", 1280, 800, Shape::Flat},
    {"splashes", "the_end", "", "jpg", 1280, 800, Shape::Flat},  // the one picture found as JPEG only
    {"images", "cloud", "", "png", 512, 256, Shape::Cloud},
    {"images", "vyrdan_logo", "", "png", 512, 256, Shape::Flat},
    {"images", "vyrdan", "", "png", 512, 256, Shape::Flat},
    {"images", "vyrdan_vyfi", "", "png", 512, 256, Shape::Flat},
    {"images", "vyrdan_vyfi2", "", "png", 512, 256, Shape::Flat},
    {"images", "vyrdan_vyjet", "", "png", 512, 256, Shape::Flat},
    {"images", "fond_blanc", "", "png", 64, 64, Shape::Flat},
    {"images", "plane", "", "png", 256, 128, Shape::Flat},
    {"images", "blue_screen", "", "png", 640, 400, Shape::Flat},
    {"images", "jet_vyrdan", "", "png", 512, 256, Shape::Flat},
    {"images", "jet_vyrdan_layer", "", "png", 512, 256, Shape::Flat},
    {"images", "screen", "", "png", 800, 500, Shape::Flat},
    {"images", "top_image", "", "png", 800, 100, Shape::Flat},
    {"images", "bottom_image", "", "png", 800, 100, Shape::Flat},
    {"images", "Vyrdan_credit", "", "png", 400, 300, Shape::Flat},
    {"images", "mission_select_arbo", "", "png", 1024, 600, Shape::Map},
    {"images", "mission_select_arbo2", "", "png", 1024, 600, Shape::Map},
    {"images", "vyrdan_arbo", "", "png", 1024, 600, Shape::Map},
    {"menus", "slide", "", "png", 256, 150, Shape::Flat},
    {"menus", "slide_roll", "", "png", 256, 150, Shape::Flat},
    {"menus", "full_slide", "", "png", 512, 150, Shape::Flat},
    {"menus", "full_slide_roll", "", "png", 512, 150, Shape::Flat},
    {"menus", "mini_slide", "", "png", 256, 150, Shape::Flat},
    {"menus", "mini_slide_red", "", "png", 256, 150, Shape::Flat},
    {"menus", "arrow_left", "", "png", 96, 96, Shape::Flat},
    {"menus", "blue_button", "", "png", 320, 80, Shape::Flat},
    {"menus", "blue_button_roll", "", "png", 320, 80, Shape::Flat},
    {"menus", "red_button", "", "png", 320, 80, Shape::Flat},
    {"menus", "keyboard", "", "png", 128, 128, Shape::Flat},
    {"menus", "pad", "", "png", 128, 128, Shape::Flat},
    {"menus", "game1", "", "png", 400, 400, Shape::Flat},
    {"menus", "game2", "", "png", 400, 400, Shape::Flat},
    {"menus", "game3", "", "png", 400, 400, Shape::Flat},
    {"menus", "game4", "", "png", 400, 400, Shape::Flat},
    {"menus", "vignette_arbo", "", "png", 96, 96, Shape::Flat},
    {"menus", "vignette_arbo_lock", "", "png", 96, 96, Shape::Flat},
    {"menus", "vignette_arbo_lock_roll", "", "png", 96, 96, Shape::Flat},
    {"menus", "btn_gameoptions", "", "png", 320, 80, Shape::Flat},
    {"menus", "btn_gameoptions_roll", "", "png", 320, 80, Shape::Flat},
    {"", "bg_cadre_fenetre", "", "png", 1280, 800, Shape::Frame},
};

inline constexpr int kPictureCount = int(sizeof kPictures / sizeof kPictures[0]);

// The colour of the picture at an index of the table: 0xRRGGBB, every channel in 40..239, no two
// pictures alike (the multipliers are prime to 200, so the red channel alone tells the first 200
// apart). "fond_blanc" is white, as the flash that tiles it is.
constexpr bool sameName(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

constexpr uint32_t pictureColour(int index) {
    if (sameName(kPictures[index].name, "fond_blanc")) return 0xFFFFFF;
    const uint32_t r = 40 + uint32_t(index * 67 % 200);
    const uint32_t g = 40 + uint32_t(index * 131 % 200);
    const uint32_t b = 40 + uint32_t(index * 29 % 200);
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
