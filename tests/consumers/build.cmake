# Builds one consumer project from scratch: cmake -P build.cmake with
#   KIND     package (install the framework first) or subdirectory
#   SOURCE   the framework's source tree;  BUILD  its build tree
#   WORK     a folder of this run's own;  GENERATOR, COMPILER, LIBDIR
# The package consumer is also compiled once with pkg-config's flags alone.
# The subdirectory consumer is configured with GoogleTest made unavailable, and
# its build (Ninja) must make nothing but the framework's library and its
# program.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${command}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
set(project_dir ${CMAKE_CURRENT_LIST_DIR}/${KIND})
set(configure ${CMAKE_COMMAND} -S ${project_dir} -B ${WORK}/build -G ${GENERATOR}
              -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_BUILD_TYPE=Release)
if(KIND STREQUAL "package")
  run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix)
  run(${configure} -DCMAKE_PREFIX_PATH=${WORK}/prefix)
  # And without CMake: the flags from the installed pkg-config file.
  set(ENV{PKG_CONFIG_PATH} ${WORK}/prefix/${LIBDIR}/pkgconfig)
  execute_process(COMMAND pkg-config --cflags --libs mousesketch OUTPUT_VARIABLE flags RESULT_VARIABLE status
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "pkg-config does not find the installed mousesketch.pc")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  file(MAKE_DIRECTORY ${WORK}/pkgconfig)
  run(${COMPILER} -O2 ${SOURCE}/examples/minimal/main.cpp ${flags} -o ${WORK}/pkgconfig/consumer)
else()
  run(${configure} -DMOUSESKETCH_SOURCE_DIR=${SOURCE} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
endif()
run(${CMAKE_COMMAND} --build ${WORK}/build)

# What the build made, from Ninja's log: nothing but the framework's library
# and the program (the recorder, say, is left for sketches that use it).
if(KIND STREQUAL "subdirectory")
  file(STRINGS ${WORK}/build/.ninja_log entries REGEX "^[0-9]")
  set(built)
  foreach(entry IN LISTS entries)
    string(REPLACE "\t" ";" fields "${entry}")
    list(GET fields 3 output)
    if(NOT output MATCHES "\\.o$|CMakeFiles/|build\\.ninja")
      list(APPEND built ${output})
    endif()
  endforeach()
  list(SORT built)
  if(NOT built STREQUAL "consumer;mousesketch/framework/libmousesketch.a")
    message(FATAL_ERROR "the build made more than the framework and the consumer: ${built}")
  endif()
endif()
