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
# scripts/deps.sh --web fetches the sources into MOUSESKETCH_WEB_SOURCES
# (cmake/MousesketchFontData.cmake, which compiles the font data).
enable_language(C)  # GLU is C

include(MousesketchFontData)  # MOUSESKETCH_WEB_SOURCES, mousesketch_font_data
set(_glu "${MOUSESKETCH_WEB_SOURCES}/libglu")
set(_poco "${MOUSESKETCH_WEB_SOURCES}/poco/Foundation")
set(_freeglut "${MOUSESKETCH_WEB_SOURCES}/freeglut")
foreach(probe "${_glu}/src/libtess/tess.c" "${_poco}/src/Mutex.cpp" "${_freeglut}/src/fg_font_data.c")
  if(NOT EXISTS "${probe}")
    message(FATAL_ERROR "The web build needs the Debian sources of libglu, poco and freeglut in ${MOUSESKETCH_WEB_SOURCES}: run scripts/deps.sh --web")
  endif()
endforeach()

# WebGL 1 only: the renderer needs nothing of WebGL 2.
add_library(mousesketch_web_gl INTERFACE)
target_link_options(mousesketch_web_gl INTERFACE "SHELL:-s MAX_WEBGL_VERSION=1")
add_library(OpenGL::GL ALIAS mousesketch_web_gl)

# priorityq-heap.c is included by priorityq.c.
set(_glu_sources)
foreach(file libtess/dict.c libtess/geom.c libtess/memalloc.c libtess/mesh.c libtess/normal.c
             libtess/priorityq.c libtess/render.c libtess/sweep.c libtess/tess.c libtess/tessmono.c
             libutil/error.c libutil/glue.c)
  list(APPEND _glu_sources "${_glu}/src/${file}")
endforeach()
add_library(mousesketch_web_glu STATIC ${_glu_sources})
target_include_directories(mousesketch_web_glu SYSTEM PUBLIC "${_glu}/include" PRIVATE "${_glu}/src/include")
target_compile_options(mousesketch_web_glu PRIVATE -w -ffp-contract=off)  # third-party code, built as it is
target_link_libraries(mousesketch_web_glu PUBLIC mousesketch_web_gl)
add_library(OpenGL::GLU ALIAS mousesketch_web_glu)

# Emscripten's GLUT, with the font data it lacks.
add_library(mousesketch_web_glut STATIC $<TARGET_OBJECTS:mousesketch_font_data>)
target_link_options(mousesketch_web_glut INTERFACE -lglut)
add_library(GLUT::GLUT ALIAS mousesketch_web_glut)

set(_poco_sources)
foreach(file AtomicCounter Bugcheck Debugger Exception Mutex)
  list(APPEND _poco_sources "${_poco}/src/${file}.cpp")
endforeach()
add_library(mousesketch_web_poco STATIC ${_poco_sources})
target_include_directories(mousesketch_web_poco SYSTEM PUBLIC "${_poco}/include")
target_compile_features(mousesketch_web_poco PUBLIC cxx_std_17)
target_compile_options(mousesketch_web_poco PRIVATE -w)
add_library(Poco::Foundation ALIAS mousesketch_web_poco)
