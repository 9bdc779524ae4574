# mousesketch_add_sketch(<name> [SOURCES] <source>... [LIBRARIES <library>...])
#
# Two executables from the sketch's sources, which hold its main (an
# ofAppGlutWindow, ofSetupOpenGL, ofRunApp):
#   <name>         the sketch;
#   <name>-record  the same sketch with the recorder linked in: it runs on an
#                  exact clock on a private X server and writes a GIF, a PNG
#                  and the sketch's standard output (<name>-record --help).
# Both link mousesketch::framework and the LIBRARIES given.
#
# In the browser (Emscripten's toolchain) <name> is the page <name>.html with
# its <name>.js and <name>.wasm, and there is no recorder.
function(mousesketch_add_sketch name)
  cmake_parse_arguments(SKETCH "" "" "SOURCES;LIBRARIES" ${ARGN})
  set(sources ${SKETCH_UNPARSED_ARGUMENTS} ${SKETCH_SOURCES})
  if(NOT sources)
    message(FATAL_ERROR "mousesketch_add_sketch(${name}): no sources given")
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE mousesketch::framework ${SKETCH_LIBRARIES})
  set_property(GLOBAL APPEND PROPERTY MOUSESKETCH_SKETCHES ${name})  # every sketch of the build, in order
  if(EMSCRIPTEN)
    get_target_property(page mousesketch::framework MOUSESKETCH_WEB_PAGE)
    set_target_properties(${name} PROPERTIES SUFFIX .html LINK_DEPENDS "${page}")
    return()
  endif()
  add_executable(${name}-record ${sources})
  target_link_libraries(${name}-record PRIVATE mousesketch::framework ${SKETCH_LIBRARIES} mousesketch::recorder)
endfunction()
