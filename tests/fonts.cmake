# TrueType text: FreeType's glyphs drawn and measured, against FreeType itself
# (linked here as the model) with the font of the examples (DejaVu Sans).

# Sees every texture, its uploads and GL's texture limit through link-time
# wraps (the real GL still does the work).
mousesketch_add_test(mousesketch_font_tests GL SOURCES font_tests.cpp support/TextureLog.cpp)
target_link_libraries(mousesketch_font_tests PRIVATE Freetype::Freetype)
target_compile_definitions(mousesketch_font_tests PRIVATE MOUSESKETCH_TEST_FONT="${MOUSESKETCH_FONT_FILE}")
target_link_options(mousesketch_font_tests PRIVATE
  -Wl,--wrap=glGenTextures,--wrap=glDeleteTextures,--wrap=glTexImage2D,--wrap=glGetIntegerv)
