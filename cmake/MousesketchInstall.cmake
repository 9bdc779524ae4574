# Install rules: the framework's package, for find_package(mousesketch CONFIG)
# and (natively) pkg-config. Natively, its library and the recorder's, and the
# mouse sketch and its recorder when they are built; in the browser (the web
# tree) its web flavour, beside the native one in the same prefix:
#
#   include/mousesketch/                 the framework's headers, flat (both)
#   lib/                                 libmousesketch.a (the framework with GLUT's backend),
#                                        libmousesketch_recorder.a (the recording backend)
#   lib/wasm32-emscripten/               the web flavour's libmousesketch.a and the
#                                        libraries compiled from Debian's sources
#   include/wasm32-emscripten/Poco/      Poco's headers that the framework's reach (web)
#   share/mousesketch/web/               the page's files: shell, context, images (web)
#   share/mousesketch/WebToolchain.cmake the web toolchain, for consumers (both)
#   lib/cmake/mousesketch/               the package: mousesketchConfig.cmake picks the
#                                        flavour of the toolchain, mousesketchNative.cmake
#                                        or web/mousesketchWeb.cmake
#   lib/pkgconfig/mousesketch.pc         native
#
# The files both flavours install are the same files (same source tree), so
# neither install changes what the other put there.
include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/mousesketch)
get_target_property(framework_headers mousesketch_framework MOUSESKETCH_HEADERS)

# --- Both flavours ---
install(FILES ${framework_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mousesketch)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/mousesketchConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/mousesketchConfig.cmake
                              INSTALL_DESTINATION ${package_dir})
# A new major version may break sketches; minor ones only add. Either
# flavour's pointer size passes here (the config loads the one that matches
# the toolchain), and none is written in: the file is the same in both.
function(mousesketch_version_file file)
  set(CMAKE_SIZEOF_VOID_P "")
  write_basic_package_version_file(${file} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
endfunction()
mousesketch_version_file(${PROJECT_BINARY_DIR}/mousesketchConfigVersion.cmake)
install(FILES ${PROJECT_BINARY_DIR}/mousesketchConfig.cmake
              ${PROJECT_BINARY_DIR}/mousesketchConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/MousesketchSketch.cmake
        DESTINATION ${package_dir})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/WebToolchain.cmake DESTINATION ${CMAKE_INSTALL_DATADIR}/mousesketch)

if(EMSCRIPTEN)
  # --- The web flavour ---
  # The libraries compiled from Debian's sources come with it: a page links
  # nothing of the machine's. (A library added to cmake/MousesketchWeb.cmake
  # joins this list.)
  install(TARGETS mousesketch_framework mousesketch_framework_glut mousesketch_web_gl mousesketch_web_glu
                  mousesketch_web_glut mousesketch_web_poco mousesketch_web_freetype
          EXPORT mousesketchTargets ARCHIVE DESTINATION ${MOUSESKETCH_WEB_LIBDIR})
  install(EXPORT mousesketchTargets NAMESPACE mousesketch:: DESTINATION ${package_dir}/web)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/mousesketchWeb.cmake.in ${PROJECT_BINARY_DIR}/mousesketchWeb.cmake @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/mousesketchWeb.cmake DESTINATION ${package_dir}/web)
  get_target_property(page mousesketch_framework MOUSESKETCH_WEB_PAGE)
  install(FILES ${page} DESTINATION ${MOUSESKETCH_WEB_DATADIR})

  # Poco's headers that the framework's installed headers include, and the
  # headers those include, followed through Poco's own quoted includes. The
  # other platforms' branches (Mutex_WIN32.h, ...) are taken too: a few files
  # more, and no preprocessor needed.
  get_target_property(poco_include mousesketch_web_poco MOUSESKETCH_INCLUDE_DIR)
  set(include_line "^[ \t]*#[ \t]*include[ \t]*[<\"](Poco/[^>\"]+)[>\"]")
  set(pending)
  foreach(header IN LISTS framework_headers)
    file(STRINGS ${header} lines REGEX "${include_line}")
    list(APPEND pending ${lines})
  endforeach()
  set(poco_headers)
  while(pending)
    list(POP_FRONT pending line)
    string(REGEX REPLACE "${include_line}.*" "\\1" header "${line}")
    if(header IN_LIST poco_headers OR NOT EXISTS ${poco_include}/${header})
      continue()
    endif()
    list(APPEND poco_headers ${header})
    file(STRINGS ${poco_include}/${header} lines REGEX "${include_line}")
    list(APPEND pending ${lines})
  endwhile()
  foreach(header IN LISTS poco_headers)
    get_filename_component(dir ${header} DIRECTORY)
    install(FILES ${poco_include}/${header} DESTINATION ${MOUSESKETCH_WEB_INCLUDEDIR}/${dir})
  endforeach()
else()
  # --- The native flavour ---
  install(TARGETS mousesketch_framework mousesketch_framework_glut mousesketch_recorder EXPORT mousesketchTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(EXPORT mousesketchTargets NAMESPACE mousesketch:: DESTINATION ${package_dir})
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/mousesketchNative.cmake
                ${CMAKE_CURRENT_LIST_DIR}/FindFreeImage.cmake  # FreeImage ships no CMake package
                ${CMAKE_CURRENT_LIST_DIR}/FindOSMesa.cmake     # nor OSMesa
          DESTINATION ${package_dir})

  configure_file(${CMAKE_CURRENT_LIST_DIR}/mousesketch.pc.in ${PROJECT_BINARY_DIR}/mousesketch.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/mousesketch.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

  if(TARGET mousesketch)
    install(TARGETS mousesketch mousesketch-record RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endif()
