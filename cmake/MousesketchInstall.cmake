# Install rules: the framework's headers (flat, under include/mousesketch),
# its library and the recorder's, and its package for
# find_package(mousesketch CONFIG) and for pkg-config; the mouse sketch and
# its recorder when they are built.
include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/mousesketch)
get_target_property(framework_headers mousesketch_framework MOUSESKETCH_HEADERS)
install(FILES ${framework_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mousesketch)
install(TARGETS mousesketch_framework mousesketch_framework_glut mousesketch_recorder EXPORT mousesketchTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT mousesketchTargets NAMESPACE mousesketch:: DESTINATION ${package_dir})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/mousesketchConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/mousesketchConfig.cmake
                              INSTALL_DESTINATION ${package_dir})
# A new major version may break sketches; minor ones only add.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/mousesketchConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/mousesketchConfig.cmake
              ${PROJECT_BINARY_DIR}/mousesketchConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/FindFreeImage.cmake  # FreeImage ships no CMake package
              ${CMAKE_CURRENT_LIST_DIR}/FindOSMesa.cmake     # nor OSMesa
              ${CMAKE_CURRENT_LIST_DIR}/MousesketchSketch.cmake
        DESTINATION ${package_dir})

configure_file(${CMAKE_CURRENT_LIST_DIR}/mousesketch.pc.in ${PROJECT_BINARY_DIR}/mousesketch.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/mousesketch.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(TARGET mousesketch)
  install(TARGETS mousesketch mousesketch-record RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
