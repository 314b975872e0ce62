# The menu font is a copy of a free font from the Debian font packages: VY_MENU_FONT_FILE.
find_file(VY_MENU_FONT_FILE DejaVuSans-Bold.ttf
  PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/TTF NO_DEFAULT_PATH)
if(NOT VY_MENU_FONT_FILE)
  message(FATAL_ERROR "the menu font is a copy of DejaVuSans-Bold.ttf: install fonts-dejavu-core")
endif()
