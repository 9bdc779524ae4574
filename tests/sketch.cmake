# The mouse figure: update arithmetic (no display), drawing (GL), and the real
# sketch binary end to end.
mousesketch_add_test(figure_tests SOURCES figure_tests.cpp)
mousesketch_add_test(figure_draw_tests GL SOURCES figure_draw_tests.cpp)

# The real binary end to end, on an X server of each test's own: no other
# test's window covers the sketch's or takes its input.
add_executable(sketch_e2e_tests sketch_e2e_tests.cpp)
target_link_libraries(sketch_e2e_tests PRIVATE GTest::gtest_main sketch_harness)
target_compile_definitions(sketch_e2e_tests PRIVATE MOUSESKETCH_BINARY="$<TARGET_FILE:mousesketch>")
add_dependencies(sketch_e2e_tests mousesketch)
mousesketch_target_options(sketch_e2e_tests)
gtest_discover_tests(sketch_e2e_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)

# The examples end to end, on an X server of each test's own.
add_executable(example_tests example_tests.cpp)
target_link_libraries(example_tests PRIVATE GTest::gtest_main sketch_harness)
target_compile_definitions(example_tests PRIVATE
  MOUSESKETCH_EXAMPLE_MINIMAL="$<TARGET_FILE:mousesketch-minimal>"
  MOUSESKETCH_EXAMPLE_SHAPES="$<TARGET_FILE:mousesketch-shapes>")
add_dependencies(example_tests mousesketch-minimal mousesketch-shapes)
mousesketch_target_options(example_tests)
gtest_discover_tests(example_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
