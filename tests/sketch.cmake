# The mouse figure: update arithmetic (no display), drawing (GL), and the real
# sketch binary end to end.
mousesketch_add_test(mousesketch_figure_tests SOURCES figure_tests.cpp)
mousesketch_add_test(mousesketch_figure_draw_tests GL SOURCES figure_draw_tests.cpp)

# The real binary end to end, on an X server of each test's own: no other
# test's window covers the sketch's or takes its input.
add_executable(mousesketch_sketch_e2e_tests sketch_e2e_tests.cpp)
target_link_libraries(mousesketch_sketch_e2e_tests PRIVATE GTest::gtest_main mousesketch_program_test)
target_compile_definitions(mousesketch_sketch_e2e_tests PRIVATE MOUSESKETCH_BINARY="$<TARGET_FILE:mousesketch>")
add_dependencies(mousesketch_sketch_e2e_tests mousesketch)
mousesketch_target_options(mousesketch_sketch_e2e_tests)
gtest_discover_tests(mousesketch_sketch_e2e_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)

# The examples end to end, on an X server of each test's own; and the name
# each program, the mouse sketch's too, gives GLUT.
add_executable(mousesketch_example_tests example_tests.cpp)
target_link_libraries(mousesketch_example_tests PRIVATE GTest::gtest_main mousesketch_program_test)
target_compile_definitions(mousesketch_example_tests PRIVATE
  MOUSESKETCH_BINARY="$<TARGET_FILE:mousesketch>"
  MOUSESKETCH_EXAMPLE_MINIMAL="$<TARGET_FILE:mousesketch-minimal>"
  MOUSESKETCH_EXAMPLE_SHAPES="$<TARGET_FILE:mousesketch-shapes>"
  MOUSESKETCH_EXAMPLE_GENERATIVE="$<TARGET_FILE:mousesketch-generative>")
add_dependencies(mousesketch_example_tests mousesketch mousesketch-minimal mousesketch-shapes mousesketch-generative)
target_link_libraries(mousesketch_example_tests PRIVATE FreeImage::FreeImage)  # reads the saved screen
mousesketch_target_options(mousesketch_example_tests)
gtest_discover_tests(mousesketch_example_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
