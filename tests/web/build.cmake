# Builds the web tree (preset web, build-web/) for the browser tests:
# cmake -DSOURCE=<source tree> -DSKIPPED=<file> -P build.cmake. Configured
# every run (under a second when nothing changed, and it checks the tools
# again); a build that is up to date costs a second more.
#
# Without what the web build needs (emcc, or the Debian sources of libglu,
# poco, freeglut and freetype), the browser tests are skipped, not failed: this prints
# "Skipped: " and the web build's own line saying what to install, and
# writes that line to SKIPPED, where the browser tests read why they skip.
# With MOUSESKETCH_REQUIRE_WEB=1 in the environment (scripts/test.sh, make
# test) the same line fails the test instead. Any other failure fails it.
file(REMOVE ${SKIPPED})

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(out "${out}${err}")
  message("${out}")
  if(status EQUAL 0)
    return()
  endif()
  # The web build's line, which CMake wraps and indents by two spaces.
  string(REGEX MATCH "The web build needs [^\n]*(\n  [^\n]*)*" needs "${out}")
  string(REGEX REPLACE "[ \t\r\n]+" " " needs "${needs}")
  if(needs AND NOT "$ENV{MOUSESKETCH_REQUIRE_WEB}" STREQUAL "1")
    file(WRITE ${SKIPPED} "${needs}\n")
    message("Skipped: ${needs}")
    set(bSkipped TRUE PARENT_SCOPE)
    return()
  endif()
  if(needs)
    message(FATAL_ERROR "${needs} (MOUSESKETCH_REQUIRE_WEB=1: the browser tests may not be skipped)")
  endif()
  string(REPLACE ";" " " command "${ARGN}")
  message(FATAL_ERROR "failed (${status}): ${command}")
endfunction()

run(${CMAKE_COMMAND} --preset web)
if(NOT bSkipped)
  run(${CMAKE_COMMAND} --build --preset web)
endif()
