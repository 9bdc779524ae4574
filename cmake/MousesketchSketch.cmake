# mousesketch_add_sketch(<name> [SOURCES] <source>... [LIBRARIES <library>...]
#                        [DATA <file>...])
#
# Two executables from the sketch's sources, which hold its main (an
# ofAppGlutWindow, ofSetupOpenGL, ofRunApp):
#   <name>         the sketch;
#   <name>-record  the same sketch with the window's recording backend in
#                  place of GLUT's (its property MOUSESKETCH_RECORDER): it
#                  runs on an exact clock, off-screen (no X server), and
#                  writes a GIF, a PNG and the sketch's standard output
#                  (<name>-record --help).
# Both link mousesketch::framework and the LIBRARIES given (which link
# mousesketch::framework themselves, if at all: each program gets its
# backend from it).
#
# DATA names files the sketch loads (images, fonts), relative to the current
# source folder, or files made at configure time below the current binary
# folder (a font copied from the system, say). They are copied beside <name>
# at build time, keeping their folders: those under data/ are in the sketch's
# data folder (ofToDataPath), found by their path below it (data/badge.png as
# "badge.png") from any working folder; others by their own path from
# <name>'s folder.
#
# In the browser (Emscripten's toolchain) <name> is the page <name>.html with
# its <name>.js and <name>.wasm, and there is no recorder; the DATA files are
# packaged with the page (<name>.data) at the same relative paths from the
# top of its file system (so data/ is the page's data folder, /data/), and
# the images among them decoded by the browser before the sketch starts.
function(mousesketch_add_sketch name)
  cmake_parse_arguments(SKETCH "" "" "SOURCES;LIBRARIES;DATA" ${ARGN})
  set(sources ${SKETCH_UNPARSED_ARGUMENTS} ${SKETCH_SOURCES})
  if(NOT sources)
    message(FATAL_ERROR "mousesketch_add_sketch(${name}): no sources given")
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE mousesketch::framework ${SKETCH_LIBRARIES})
  set_property(GLOBAL APPEND PROPERTY MOUSESKETCH_SKETCHES ${name})  # every sketch of the build, in order

  # Each file by its path below the binary or the source folder, which the
  # sketch opens it by (the binary folder first: it may lie in the source folder).
  set(data_files)
  set(data_paths)
  foreach(file IN LISTS SKETCH_DATA)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(RELATIVE_PATH path "${CMAKE_CURRENT_BINARY_DIR}" "${file}")
    if(path MATCHES "^\\.\\./")
      file(RELATIVE_PATH path "${CMAKE_CURRENT_SOURCE_DIR}" "${file}")
    endif()
    if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}" OR path MATCHES "^\\.\\./")
      message(FATAL_ERROR "mousesketch_add_sketch(${name}): DATA ${file} is not a file below ${CMAKE_CURRENT_SOURCE_DIR} or ${CMAKE_CURRENT_BINARY_DIR}")
    endif()
    list(APPEND data_files "${file}")
    list(APPEND data_paths "${path}")
  endforeach()

  if(EMSCRIPTEN)
    get_target_property(page mousesketch::framework MOUSESKETCH_WEB_PAGE)
    set_target_properties(${name} PROPERTIES SUFFIX .html LINK_DEPENDS "${page};${data_files}")
    if(data_files)
      target_link_options(${name} PRIVATE "SHELL:--use-preload-plugins")
      foreach(file path IN ZIP_LISTS data_files data_paths)
        target_link_options(${name} PRIVATE "SHELL:--preload-file \"${file}@${path}\"")
      endforeach()
    endif()
    return()
  endif()

  # Embedded in a project without freeglut's source (the recorder's text), there is no recorder.
  set(programs ${name})
  if(TARGET mousesketch::recorder)
    add_executable(${name}-record ${sources})
    target_link_libraries(${name}-record PRIVATE mousesketch::framework ${SKETCH_LIBRARIES})
    set_target_properties(${name}-record PROPERTIES MOUSESKETCH_RECORDER ON)
    list(APPEND programs ${name}-record)
  endif()
  if(data_files)
    get_target_property(dir ${name} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT dir)
      set(dir "${CMAKE_CURRENT_BINARY_DIR}")
    endif()
    # One copy per file and folder, whichever sketches beside each other name it.
    foreach(file path IN ZIP_LISTS data_files data_paths)
      if(file STREQUAL "${dir}/${path}")  # made there at configure time
        continue()
      endif()
      string(MD5 key "${dir}/${path}")
      set(copy mousesketch-data-${key})
      if(NOT TARGET ${copy})
        add_custom_command(OUTPUT "${dir}/${path}" COMMAND ${CMAKE_COMMAND} -E copy "${file}" "${dir}/${path}"
                           DEPENDS "${file}" VERBATIM)
        add_custom_target(${copy} DEPENDS "${dir}/${path}")
      endif()
      foreach(program IN LISTS programs)
        add_dependencies(${program} ${copy})
      endforeach()
    endforeach()
  endif()
endfunction()
