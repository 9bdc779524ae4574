# The framework as a package: two projects outside the tree build a sketch on
# it, one against the installed package (find_package, and once more with
# pkg-config's flags), one with the source tree as a subdirectory and
# GoogleTest made unavailable; then their programs run. The first builds as
# pages too, on the web flavour installed beside the native one, and its pages
# run in a headless browser (skipped, as the browser tests are, without the web
# tree: tests/web.cmake). Not in the sanitizer tree: the consumers build
# without its flags.
if(NOT MOUSESKETCH_SANITIZE)
  set(consumers_dir ${PROJECT_BINARY_DIR}/consumers)
  foreach(kind package subdirectory)
    add_test(NAME consumer_${kind}
             COMMAND ${CMAKE_COMMAND} -DKIND=${kind} -DSOURCE=${PROJECT_SOURCE_DIR} -DBUILD=${PROJECT_BINARY_DIR}
                     -DWORK=${consumers_dir}/${kind} -DGENERATOR=${CMAKE_GENERATOR}
                     -DCOMPILER=${CMAKE_CXX_COMPILER} -DLIBDIR=${CMAKE_INSTALL_LIBDIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/consumers/build.cmake)
    set_tests_properties(consumer_${kind} PROPERTIES FIXTURES_SETUP consumers TIMEOUT 300)
  endforeach()

  add_test(NAME consumer_web
           COMMAND ${CMAKE_COMMAND} -DKIND=web -DSOURCE=${PROJECT_SOURCE_DIR} -DBUILD=${PROJECT_BINARY_DIR}
                   -DWEB_BUILD=${web_tree} -DSKIPPED=${web_skipped} -DWORK=${consumers_dir}/web
                   -DGENERATOR=${CMAKE_GENERATOR} -DCOMPILER=${CMAKE_CXX_COMPILER} -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/consumers/build.cmake)
  set_tests_properties(consumer_web PROPERTIES FIXTURES_SETUP consumers_web FIXTURES_REQUIRED web_pages
                       TIMEOUT 300 LABELS web SKIP_REGULAR_EXPRESSION "Skipped: no web tree")

  add_executable(mousesketch_consumer_tests consumer_tests.cpp)
  target_link_libraries(mousesketch_consumer_tests PRIVATE GTest::gtest_main mousesketch_program_test
                        FreeImage::FreeImage)
  target_compile_definitions(mousesketch_consumer_tests PRIVATE
    MOUSESKETCH_CONSUMER_PACKAGE="${consumers_dir}/package/build/consumer"
    MOUSESKETCH_CONSUMER_SUBDIRECTORY="${consumers_dir}/subdirectory/build/consumer"
    MOUSESKETCH_CONSUMER_PKGCONFIG="${consumers_dir}/package/pkgconfig/consumer"
    MOUSESKETCH_CONSUMER_RECORDER="${consumers_dir}/package/build/consumer-sketch-record")
  mousesketch_target_options(mousesketch_consumer_tests)
  gtest_discover_tests(mousesketch_consumer_tests DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED consumers)

  add_executable(mousesketch_consumer_web_tests consumer_web_tests.cpp)
  target_include_directories(mousesketch_consumer_web_tests PRIVATE support)
  target_link_libraries(mousesketch_consumer_web_tests PRIVATE GTest::gtest_main mousesketch_harness_web)
  target_compile_definitions(mousesketch_consumer_web_tests PRIVATE
    MOUSESKETCH_WEB_TREE="${web_tree}"
    MOUSESKETCH_WEB_SKIPPED="${web_skipped}"
    MOUSESKETCH_CONSUMER_WEB="${consumers_dir}/web/build")
  mousesketch_target_options(mousesketch_consumer_web_tests)
  gtest_discover_tests(mousesketch_consumer_web_tests DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED consumers_web LABELS web)
endif()

# The README shows the minimal example in full: it must be the example's code.
add_test(NAME readme_example
         COMMAND ${CMAKE_COMMAND} -DREADME=${PROJECT_SOURCE_DIR}/README.md
                 -DEXAMPLE=${PROJECT_SOURCE_DIR}/examples/minimal/main.cpp -P ${CMAKE_CURRENT_SOURCE_DIR}/readme_example.cmake)

# The reference page lists every public call and constant of the installed headers.
add_test(NAME reference_page
         COMMAND ${CMAKE_COMMAND} -DPAGE=${PROJECT_SOURCE_DIR}/docs/reference.md
                 "-DHEADERS=$<JOIN:$<TARGET_PROPERTY:mousesketch_framework,MOUSESKETCH_HEADERS>,|>"
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/reference_page.cmake)

# A configure of a clone where freeglut's source is missing fetches it, offline
# here, and still fails, saying what to run, when its checksum is wrong.
add_test(NAME configure_fetches_font_data
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/configure_fetch.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(configure_fetches_font_data PROPERTIES TIMEOUT 120)
