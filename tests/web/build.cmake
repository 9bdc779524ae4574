# Builds the web tree (preset web, build-web/) for the browser tests:
# cmake -DSOURCE=<source tree> -P build.cmake. Configured on its first run;
# a build that is up to date costs a second. Without emcc, or without the
# Debian sources of the web build, it fails saying what to install.
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${command}")
  endif()
endfunction()

if(NOT EXISTS ${SOURCE}/build-web/CMakeCache.txt)
  run(${CMAKE_COMMAND} --preset web)
endif()
run(${CMAKE_COMMAND} --build --preset web)
