# Builds one consumer project from scratch: cmake -P build.cmake with
#   KIND     package (install the framework first), subdirectory, or web
#   SOURCE   the framework's source tree;  BUILD  its build tree
#   WORK     a folder of this run's own;  GENERATOR, COMPILER, LIBDIR
#   WEB_BUILD, SKIPPED (web)  the web tree, and the file the fixture
#            web_pages leaves when it has none (tests/web/build.cmake)
# The package consumer is also compiled once with pkg-config's flags alone.
# The subdirectory consumer is configured with GoogleTest made unavailable, and
# its build (Ninja) must make nothing but the framework's library and its
# program.
# The web consumer is the package consumer built as pages on the web flavour,
# installed after the native one into the same prefix, which it must leave as
# it was; with the web toolchain as installed, and the prefix named as
# natively. Before the web install that configuration must say the web flavour
# is missing, and natively a prefix with the web flavour alone the native.
cmake_minimum_required(VERSION 3.20)  # IN_LIST

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${command}")
  endif()
endfunction()

# Runs a configuration that must fail, saying `expected` (CMake wraps its messages).
function(expect_refusal expected)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${err}")
  string(FIND "${flat}" "${expected}" at)
  if(status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "expected the configuration to fail with \"${expected}\"; it said:\n${out}${err}")
  endif()
endfunction()

# The SHA-256 of every file below `dir`, as "path hash" lines.
function(tree_hashes dir out)
  file(GLOB_RECURSE files RELATIVE ${dir} ${dir}/*)
  list(SORT files)
  set(lines)
  foreach(file IN LISTS files)
    file(SHA256 ${dir}/${file} hash)
    list(APPEND lines "${file} ${hash}")
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

if(KIND STREQUAL "web" AND EXISTS ${SKIPPED})
  file(READ ${SKIPPED} why)
  string(STRIP "${why}" why)
  message("Skipped: no web tree: ${why}")
  return()
endif()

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
elseif(KIND STREQUAL "web")
  set(prefix ${WORK}/prefix)
  set(project_dir ${CMAKE_CURRENT_LIST_DIR}/package)
  set(configure ${CMAKE_COMMAND} -S ${project_dir} -B ${WORK}/build -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release
                -DCMAKE_TOOLCHAIN_FILE=${prefix}/share/mousesketch/WebToolchain.cmake -DCMAKE_PREFIX_PATH=${prefix})
  run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
  expect_refusal("The web flavour of mousesketch is not installed in ${prefix}" ${configure})
  tree_hashes(${prefix} native)
  run(${CMAKE_COMMAND} --install ${WEB_BUILD} --prefix ${prefix})
  tree_hashes(${prefix} both)
  foreach(entry IN LISTS native)
    if(NOT entry IN_LIST both)
      message(FATAL_ERROR "the web install changed the native one's file ${entry}")
    endif()
  endforeach()
  # The package stands alone: nothing of it names the trees it came from.
  file(GLOB_RECURSE package_files ${prefix}/${LIBDIR}/cmake/* ${prefix}/share/*)
  foreach(file IN LISTS package_files)
    file(READ ${file} text)
    foreach(tree ${SOURCE} ${WEB_BUILD} $ENV{MOUSESKETCH_WEB_CACHE})
      string(FIND "${text}" "${tree}" at)
      if(NOT at EQUAL -1)
        message(FATAL_ERROR "the installed ${file} names ${tree}")
      endif()
    endforeach()
  endforeach()
  run(${configure})

  # Natively, the same prefix gives the native flavour; one with the web
  # flavour alone says the native one is missing.
  set(native_configure ${CMAKE_COMMAND} -S ${project_dir} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${COMPILER})
  run(${native_configure} -B ${WORK}/native -DCMAKE_PREFIX_PATH=${prefix})
  run(${CMAKE_COMMAND} --install ${WEB_BUILD} --prefix ${WORK}/web-only)
  expect_refusal("The native flavour of mousesketch is not installed in ${WORK}/web-only"
                 ${native_configure} -B ${WORK}/web-only-build -DCMAKE_PREFIX_PATH=${WORK}/web-only)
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

# The file the sketch names is beside it natively, and packaged with its page
# in the browser (the .data file holds the files themselves, one after another).
set(data ${CMAKE_CURRENT_LIST_DIR}/package/data/tile.png)
if(KIND STREQUAL "package")
  run(${CMAKE_COMMAND} -E compare_files ${data} ${WORK}/build/data/tile.png)
elseif(KIND STREQUAL "web")
  foreach(file consumer.html consumer.js consumer.wasm consumer-sketch.html consumer-sketch.js
               consumer-sketch.wasm consumer-sketch.data)
    if(NOT EXISTS ${WORK}/build/${file})
      message(FATAL_ERROR "the web consumer's build made no ${file}")
    endif()
  endforeach()
  file(READ ${data} expected HEX)
  file(READ ${WORK}/build/consumer-sketch.data packaged HEX)
  string(FIND "${packaged}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "consumer-sketch.data does not hold data/tile.png")
  endif()
endif()
