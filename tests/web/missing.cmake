# A web build without its tools stops at configure time with one line that
# says what to install: cmake -DSOURCE=<source tree> -DWORK=<folder>
# -DNINJA=<ninja> -P missing.cmake. Without emcc on PATH; with emcc but
# without the Debian sources of GLU, Poco, freeglut and FreeType.
function(expect_refusal name expected)
  file(REMOVE_RECURSE ${WORK}/${name})
  execute_process(COMMAND ${ARGN} -S ${SOURCE} -B ${WORK}/${name} -G Ninja -DCMAKE_MAKE_PROGRAM=${NINJA}
                          -DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/WebToolchain.cmake
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(REMOVE_RECURSE ${WORK}/${name})
  if(status EQUAL 0)
    message(FATAL_ERROR "${name}: the configuration went through")
  endif()
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${err}")  # CMake wraps its messages
  string(FIND "${flat}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: no line \"${expected}\" in:\n${err}")
  endif()
endfunction()

expect_refusal(no-emcc "The web build needs emcc, which is not on PATH: apt-get install emscripten"
               ${CMAKE_COMMAND} -E env PATH=${WORK}/nothing ${CMAKE_COMMAND})
# The second refusal comes after the toolchain's, which only emcc passes:
# without it that case is skipped (failed with MOUSESKETCH_REQUIRE_WEB=1).
find_program(emcc emcc PATHS ENV PATH NO_DEFAULT_PATH)
if(NOT emcc)
  set(why "no emcc on PATH for the case without the sources: apt-get install emscripten (or scripts/deps.sh --web)")
  if("$ENV{MOUSESKETCH_REQUIRE_WEB}" STREQUAL "1")
    message(FATAL_ERROR "${why} (MOUSESKETCH_REQUIRE_WEB=1)")
  endif()
  message("Skipped: ${why}")
  return()
endif()
expect_refusal(no-sources "The web build needs the Debian sources of libglu, poco, freeglut and freetype in ${WORK}/none: run scripts/deps.sh --web"
               ${CMAKE_COMMAND} -DMOUSESKETCH_WEB_SOURCES=${WORK}/none)
