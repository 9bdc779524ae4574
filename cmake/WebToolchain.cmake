# The toolchain of the web build (the `web` preset): Emscripten's own CMake
# toolchain, found through emcc on PATH (Debian's emscripten package or an
# SDK). A project of one's own passes this file as CMAKE_TOOLCHAIN_FILE too,
# from this tree or as installed (share/mousesketch/WebToolchain.cmake): see
# the README, "In the browser".
if(MOUSESKETCH_EMCC AND NOT EXISTS "${MOUSESKETCH_EMCC}")
  unset(MOUSESKETCH_EMCC CACHE)  # gone since the tree was configured: looked for again
endif()
if(NOT MOUSESKETCH_EMCC)
  find_program(MOUSESKETCH_EMCC emcc PATHS ENV PATH NO_DEFAULT_PATH)
endif()
if(NOT MOUSESKETCH_EMCC)
  message(FATAL_ERROR "The web build needs emcc, which is not on PATH: apt-get install emscripten (or scripts/deps.sh --web)")
endif()
get_filename_component(_mousesketch_emscripten "${MOUSESKETCH_EMCC}" REALPATH)
get_filename_component(_mousesketch_emscripten "${_mousesketch_emscripten}" DIRECTORY)
include("${_mousesketch_emscripten}/cmake/Modules/Platform/Emscripten.cmake")

# Emscripten's toolchain has find_package look below the roots of
# CMAKE_FIND_ROOT_PATH alone (its sysroot: CMAKE_FIND_ROOT_PATH_MODE_PACKAGE
# ONLY). The prefixes a project names in CMAKE_PREFIX_PATH, where the web
# flavour of mousesketch is installed, become roots too, so that
# -DCMAKE_PREFIX_PATH=PREFIX finds it as it finds the native one; a prefix
# that is a root is searched as it is.
set(_mousesketch_prefixes ${CMAKE_PREFIX_PATH})
if(NOT "$ENV{CMAKE_PREFIX_PATH}" STREQUAL "")
  string(REPLACE ":" ";" _mousesketch_env_prefixes "$ENV{CMAKE_PREFIX_PATH}")
  list(APPEND _mousesketch_prefixes ${_mousesketch_env_prefixes})
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${_mousesketch_prefixes})

# Emscripten's JS optimiser (links at -O1 and above) loads acorn, which
# Debian keeps in /usr/share/nodejs, where a node from elsewhere does not look.
if(EXISTS /usr/share/nodejs/acorn)
  if(CMAKE_VERSION VERSION_LESS 3.21)
    message(FATAL_ERROR "The web build needs CMake 3.21 or later (a linker launcher gives emcc its NODE_PATH)")
  endif()
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()
