# GLUT's bitmap font data, compiled from freeglut's Debian source package as
# it is (src/fg_font_data.c, with framework/graphics/ofBitmapFontData.h forced
# in ahead of its own includes): the renderers that draw GLUT's glyphs
# themselves take them from it, the page's and the native recorder's
# (framework/graphics/ofBitmapFont.h). The objects of mousesketch_font_data
# go into the library that needs them.
#
# MOUSESKETCH_WEB_SOURCES: where scripts/deps.sh unpacks the Debian sources,
# .cache/web/src/, or $MOUSESKETCH_WEB_CACHE/src/ when that is set, as there.
# Sets MOUSESKETCH_FONT_DATA to whether freeglut's is there.
get_filename_component(_mousesketch_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT "$ENV{MOUSESKETCH_WEB_CACHE}" STREQUAL "")
  set(_sources "$ENV{MOUSESKETCH_WEB_CACHE}/src")
else()
  set(_sources "${_mousesketch_root}/.cache/web/src")
endif()
set(MOUSESKETCH_WEB_SOURCES "${_sources}" CACHE PATH
    "Unpacked Debian sources: freeglut's (its font data), and libglu and poco for the web build (scripts/deps.sh)")

set(_font_data "${MOUSESKETCH_WEB_SOURCES}/freeglut/src/fg_font_data.c")
if(EXISTS "${_font_data}")
  set(MOUSESKETCH_FONT_DATA ON)
  enable_language(C)
  add_library(mousesketch_font_data OBJECT "${_font_data}")
  target_include_directories(mousesketch_font_data PRIVATE "${MOUSESKETCH_WEB_SOURCES}/freeglut/include")  # found, then left by its guard
  target_compile_options(mousesketch_font_data PRIVATE -w  # third-party code, built as it is
    "SHELL:-include ${_mousesketch_root}/framework/graphics/ofBitmapFontData.h")
else()
  set(MOUSESKETCH_FONT_DATA OFF)
endif()
