# The web build's pages in a real browser: headless Chromium on its DevTools
# pipe against a local web server (harness/), compared with the native
# programs. The pages are the web tree's (preset web, build-web/), which the
# fixture web_pages builds first. Not in the sanitizer tree: the pages are
# built without its flags, and the browser is the same.
if(NOT MOUSESKETCH_SANITIZE)
  add_subdirectory(web)  # the browser tests' own sketches, natively

  # The pages the web tree has, one per sketch of this tree, where this tree
  # has the program: build-web/mousesketch.html, build-web/examples/...
  get_property(sketches GLOBAL PROPERTY MOUSESKETCH_SKETCHES)
  set(web_pages)
  foreach(sketch IN LISTS sketches)
    get_target_property(dir ${sketch} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT dir)
      get_target_property(dir ${sketch} BINARY_DIR)
    endif()
    file(RELATIVE_PATH page ${PROJECT_BINARY_DIR} ${dir}/${sketch}.html)
    list(APPEND web_pages ${page})
  endforeach()
  string(JOIN "," web_pages ${web_pages})

  # Without emcc or the Debian sources it is skipped, and so are the
  # browser tests, which read why from the file it leaves, and skip without
  # Chromium too (tests/support/BrowserTest.h: GTEST_SKIP, which
  # gtest_discover_tests reports as skipped). MOUSESKETCH_REQUIRE_WEB=1
  # (scripts/test.sh) makes each of these a failure.
  set(web_tree ${PROJECT_SOURCE_DIR}/build-web)  # the preset web's
  set(web_skipped ${CMAKE_CURRENT_BINARY_DIR}/web-pages-skipped.txt)
  add_test(NAME web_pages COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DSKIPPED=${web_skipped}
                                  -P ${CMAKE_CURRENT_SOURCE_DIR}/web/build.cmake)
  set_tests_properties(web_pages PROPERTIES FIXTURES_SETUP web_pages TIMEOUT 900
                       SKIP_REGULAR_EXPRESSION "Skipped: The web build needs")

  # Without emcc, or without the Debian sources, the web build says what to install.
  add_test(NAME web_missing_tools
           COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${PROJECT_BINARY_DIR}/web-missing
                   -DNINJA=${CMAKE_MAKE_PROGRAM} -P ${CMAKE_CURRENT_SOURCE_DIR}/web/missing.cmake)
  set_tests_properties(web_missing_tools PROPERTIES TIMEOUT 120 LABELS web SKIP_REGULAR_EXPRESSION "Skipped: no emcc")

  # scripts/deps.sh's Debian sources, offline: the checksum check refuses a
  # wrong tarball and unpacks a right one.
  add_test(NAME web_sources_checksum COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/web/sources.sh ${PROJECT_SOURCE_DIR})
  set_tests_properties(web_sources_checksum PROPERTIES TIMEOUT 60 LABELS web)

  add_executable(mousesketch_web_tests web_tests.cpp ${PROJECT_SOURCE_DIR}/recorder/Options.cpp)
  target_include_directories(mousesketch_web_tests PRIVATE support ${PROJECT_SOURCE_DIR}/recorder
                             ${PROJECT_SOURCE_DIR}/framework/app)  # ofKeys.h
  target_link_libraries(mousesketch_web_tests PRIVATE GTest::gtest_main mousesketch_harness_web mousesketch_program_test
                        FreeImage::FreeImage)
  target_compile_definitions(mousesketch_web_tests PRIVATE
    MOUSESKETCH_WEB_TREE="${web_tree}"
    MOUSESKETCH_WEB_SKIPPED="${web_skipped}"
    MOUSESKETCH_WEB_PAGES="${web_pages}"
    MOUSESKETCH_RECORDER="$<TARGET_FILE:mousesketch-record>"
    MOUSESKETCH_SHAPES_RECORDER="$<TARGET_FILE:mousesketch-shapes-record>"
    MOUSESKETCH_MINIMAL_RECORDER="$<TARGET_FILE:mousesketch-minimal-record>"
    MOUSESKETCH_GENERATIVE_RECORDER="$<TARGET_FILE:mousesketch-generative-record>"
    MOUSESKETCH_IMAGES_RECORDER="$<TARGET_FILE:mousesketch-images-record>"
    MOUSESKETCH_LINES_RECORDER="$<TARGET_FILE:mousesketch-lines-record>"
    MOUSESKETCH_BUFFERED_LINES_RECORDER="$<TARGET_FILE:mousesketch-buffered-lines-record>"
    MOUSESKETCH_BLEND_RECORDER="$<TARGET_FILE:mousesketch-blend-record>"
    MOUSESKETCH_DATA_PATH_RECORDER="$<TARGET_FILE:mousesketch-test-data-path-record>"
    MOUSESKETCH_CURVES_RECORDER="$<TARGET_FILE:mousesketch-test-curves-record>"
    MOUSESKETCH_FONTS_RECORDER="$<TARGET_FILE:mousesketch-fonts-record>"
    MOUSESKETCH_BUFFERS_RECORDER="$<TARGET_FILE:mousesketch-buffers-record>"
    MOUSESKETCH_TYPOGRAPHY_RECORDER="$<TARGET_FILE:mousesketch-typography-record>"
    MOUSESKETCH_EXAMPLE_SHAPES="$<TARGET_FILE:mousesketch-shapes>"
    MOUSESKETCH_PROBE="$<TARGET_FILE:mousesketch-probe>")
  add_dependencies(mousesketch_web_tests mousesketch-record mousesketch-shapes-record mousesketch-minimal-record mousesketch-shapes
                   mousesketch-generative-record mousesketch-images-record mousesketch-lines-record mousesketch-buffered-lines-record
                   mousesketch-blend-record
                   mousesketch-fonts-record mousesketch-buffers-record mousesketch-typography-record mousesketch-probe mousesketch-test-data-path-record
                   mousesketch-test-curves-record)
  mousesketch_target_options(mousesketch_web_tests)
  # Every browser test under two WebGLs: Mesa's llvmpipe (the native frames'
  # rasteriser) and Chromium's SwiftShader (a machine without a GPU, and the
  # limits of most browsers' WebGL: lines one pixel wide).
  gtest_discover_tests(mousesketch_web_tests DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED web_pages LABELS web)
  gtest_discover_tests(mousesketch_web_tests DISCOVERY_TIMEOUT 60 TEST_PREFIX swiftshader:
                       PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED web_pages LABELS web
                                  ENVIRONMENT MOUSESKETCH_WEBGL=swiftshader)
endif()
