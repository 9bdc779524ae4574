# The framework's dependencies in the browser, under the names the native
# build finds them by, so that the framework and the sketches link the same
# targets on both platforms:
#   OpenGL::GL        WebGL 1, through Emscripten's bindings of its calls;
#                     the framework's own renderer draws with it
#                     (graphics/ofRendererWebGL.cpp), with no emulation of
#                     fixed-function GL
#   OpenGL::GLU       GLU's own tessellator and error strings, compiled from
#                     the Debian source package libglu: Emscripten ships no
#                     tessellator
#   GLUT::GLUT        Emscripten's GLUT (the canvas and its context), and the
#                     data of GLUT's bitmap fonts, which it lacks, from the
#                     Debian source package freeglut (the renderer draws
#                     them)
#   Poco::Foundation  the part of Poco Foundation that the event templates
#                     call (they are headers but for these five files), from
#                     the Debian source package poco
#   Freetype::Freetype  FreeType's TrueType driver, sfnt loader and grey
#                     rasteriser, from the Debian source package freetype of
#                     the native libfreetype6's version, so that glyphs are
#                     the same pixels in both (Emscripten's own port is
#                     another version)
# scripts/deps.sh --web fetches the sources into MOUSESKETCH_WEB_SOURCES
# (cmake/MousesketchFontData.cmake, which compiles the font data):
# .cache/web/src/, or $MOUSESKETCH_WEB_CACHE/src/ when that is set, as there.
#
# Installed (cmake/MousesketchInstall.cmake), these libraries come with the
# framework's web flavour, in folders of the platform's name (Emscripten's
# CMAKE_LIBRARY_ARCHITECTURE), beside the native flavour in the same prefix:
#   MOUSESKETCH_WEB_LIBDIR      lib/wasm32-emscripten: the static libraries
#   MOUSESKETCH_WEB_INCLUDEDIR  include/wasm32-emscripten: Poco's headers
#                               (a sketch's includes reach them through ofEvents.h)
#   MOUSESKETCH_WEB_DATADIR     share/mousesketch/web: the page's files
enable_language(C)  # GLU is C

set(MOUSESKETCH_WEB_LIBDIR ${CMAKE_INSTALL_LIBDIR}/${CMAKE_LIBRARY_ARCHITECTURE})
set(MOUSESKETCH_WEB_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/${CMAKE_LIBRARY_ARCHITECTURE})
set(MOUSESKETCH_WEB_DATADIR ${CMAKE_INSTALL_DATADIR}/mousesketch/web)

include(MousesketchFontData)  # MOUSESKETCH_WEB_SOURCES, mousesketch_font_data
set(_glu "${MOUSESKETCH_WEB_SOURCES}/libglu")
set(_poco "${MOUSESKETCH_WEB_SOURCES}/poco/Foundation")
set(_freeglut "${MOUSESKETCH_WEB_SOURCES}/freeglut")
set(_freetype "${MOUSESKETCH_WEB_SOURCES}/freetype")
foreach(probe "${_glu}/src/libtess/tess.c" "${_poco}/src/Mutex.cpp" "${_freeglut}/src/fg_font_data.c"
              "${_freetype}/src/truetype/truetype.c")
  if(NOT EXISTS "${probe}")
    message(FATAL_ERROR "The web build needs the Debian sources of libglu, poco, freeglut and freetype in ${MOUSESKETCH_WEB_SOURCES}: run scripts/deps.sh --web")
  endif()
endforeach()

# WebGL 1 only: the renderer needs nothing of WebGL 2.
add_library(mousesketch_web_gl INTERFACE)
target_link_options(mousesketch_web_gl INTERFACE "SHELL:-s MAX_WEBGL_VERSION=1")
set_target_properties(mousesketch_web_gl PROPERTIES EXPORT_NAME web_gl)
add_library(OpenGL::GL ALIAS mousesketch_web_gl)

# priorityq-heap.c is included by priorityq.c.
set(_glu_sources)
foreach(file libtess/dict.c libtess/geom.c libtess/memalloc.c libtess/mesh.c libtess/normal.c
             libtess/priorityq.c libtess/render.c libtess/sweep.c libtess/tess.c libtess/tessmono.c
             libutil/error.c libutil/glue.c)
  list(APPEND _glu_sources "${_glu}/src/${file}")
endforeach()
add_library(mousesketch_web_glu STATIC ${_glu_sources})
# Installed, GLU's header is Emscripten's own (its sysroot's GL/glu.h has the
# same declarations).
target_include_directories(mousesketch_web_glu SYSTEM PUBLIC "$<BUILD_INTERFACE:${_glu}/include>"
                           PRIVATE "${_glu}/src/include")
target_compile_options(mousesketch_web_glu PRIVATE -w -ffp-contract=off)  # third-party code, built as it is
target_link_libraries(mousesketch_web_glu PUBLIC mousesketch_web_gl)
set_target_properties(mousesketch_web_glu PROPERTIES EXPORT_NAME web_glu)
add_library(OpenGL::GLU ALIAS mousesketch_web_glu)

# Emscripten's GLUT, with the font data it lacks.
add_library(mousesketch_web_glut STATIC $<TARGET_OBJECTS:mousesketch_font_data>)
target_link_options(mousesketch_web_glut INTERFACE -lglut)
set_target_properties(mousesketch_web_glut PROPERTIES EXPORT_NAME web_glut)
add_library(GLUT::GLUT ALIAS mousesketch_web_glut)

set(_poco_sources)
foreach(file AtomicCounter Bugcheck Debugger Exception Mutex)
  list(APPEND _poco_sources "${_poco}/src/${file}.cpp")
endforeach()
add_library(mousesketch_web_poco STATIC ${_poco_sources})
target_include_directories(mousesketch_web_poco SYSTEM PUBLIC "$<BUILD_INTERFACE:${_poco}/include>")
target_include_directories(mousesketch_web_poco PUBLIC "$<INSTALL_INTERFACE:${MOUSESKETCH_WEB_INCLUDEDIR}>")
target_compile_features(mousesketch_web_poco PUBLIC cxx_std_17)
target_compile_options(mousesketch_web_poco PRIVATE -w)
# Where the install finds the headers that the framework's own reach.
set_target_properties(mousesketch_web_poco PROPERTIES EXPORT_NAME web_poco
                      MOUSESKETCH_INCLUDE_DIR "${_poco}/include")
add_library(Poco::Foundation ALIAS mousesketch_web_poco)

# FreeType's configuration for the page, in the build tree ahead of its own
# headers: its options with those for what the page does not read turned off
# (compressed and web fonts, PostScript glyph names, Mac resource forks,
# embedded bitmaps and colour glyphs, variable fonts), and the three modules
# of a TrueType outline (ftmodule.h). What shapes a glyph stays as the
# native library has it: the bytecode interpreter and its hinting (v40).
set(_ft_config "${CMAKE_BINARY_DIR}/freetype-config/freetype/config")
file(READ "${_freetype}/include/freetype/config/ftoption.h" _ft_options)
foreach(option FT_CONFIG_OPTION_ENVIRONMENT_PROPERTIES FT_CONFIG_OPTION_USE_LZW FT_CONFIG_OPTION_USE_ZLIB
               FT_CONFIG_OPTION_POSTSCRIPT_NAMES FT_CONFIG_OPTION_ADOBE_GLYPH_LIST FT_CONFIG_OPTION_MAC_FONTS
               FT_CONFIG_OPTION_GUESSING_EMBEDDED_RFORK FT_CONFIG_OPTION_INCREMENTAL FT_CONFIG_OPTION_SVG
               TT_CONFIG_OPTION_EMBEDDED_BITMAPS TT_CONFIG_OPTION_COLOR_LAYERS TT_CONFIG_OPTION_POSTSCRIPT_NAMES
               TT_CONFIG_OPTION_GX_VAR_SUPPORT TT_CONFIG_OPTION_BDF)
  string(REGEX REPLACE "\n#define ${option}\n" "\n/* #undef ${option} (the page's build) */\n" _ft_edited "${_ft_options}")
  if(_ft_edited STREQUAL _ft_options)
    message(FATAL_ERROR "FreeType's ftoption.h in ${_freetype} does not define ${option} as 2.12.1's does")
  endif()
  set(_ft_options "${_ft_edited}")
endforeach()
file(WRITE "${_ft_config}/ftoption.h.new" "${_ft_options}")
configure_file("${_ft_config}/ftoption.h.new" "${_ft_config}/ftoption.h" COPYONLY)  # rewritten only when it changes
file(WRITE "${_ft_config}/ftmodule.h.new" [=[
/* The modules of the page's FreeType (cmake/MousesketchWeb.cmake). */
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
]=])
configure_file("${_ft_config}/ftmodule.h.new" "${_ft_config}/ftmodule.h" COPYONLY)

set(_freetype_sources)
foreach(file base/ftsystem.c base/ftinit.c base/ftdebug.c base/ftbase.c truetype/truetype.c sfnt/sfnt.c
             smooth/smooth.c)
  list(APPEND _freetype_sources "${_freetype}/src/${file}")
endforeach()
add_library(mousesketch_web_freetype STATIC ${_freetype_sources})
target_include_directories(mousesketch_web_freetype SYSTEM BEFORE PUBLIC
                           "$<BUILD_INTERFACE:${CMAKE_BINARY_DIR}/freetype-config>"
                           "$<BUILD_INTERFACE:${_freetype}/include>")  # the framework's sources only, no installed header
target_compile_definitions(mousesketch_web_freetype PRIVATE FT2_BUILD_LIBRARY)
target_compile_options(mousesketch_web_freetype PRIVATE -w)  # third-party code, built as it is
add_library(Freetype::Freetype ALIAS mousesketch_web_freetype)
