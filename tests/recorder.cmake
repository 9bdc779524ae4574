add_subdirectory(sketches)  # two test sketches that draw at random

# The recorders as their users run them: each starts an X server of its own.
add_executable(mousesketch_recorder_tests recorder_tests.cpp)
target_link_libraries(mousesketch_recorder_tests PRIVATE
  GTest::gtest_main mousesketch_harness_process FreeImage::FreeImage)
target_compile_definitions(mousesketch_recorder_tests PRIVATE
  MOUSESKETCH_BINARY="$<TARGET_FILE:mousesketch>"
  MOUSESKETCH_RECORDER="$<TARGET_FILE:mousesketch-record>"
  MOUSESKETCH_MINIMAL_RECORDER="$<TARGET_FILE:mousesketch-minimal-record>"
  MOUSESKETCH_SHAPES_RECORDER="$<TARGET_FILE:mousesketch-shapes-record>"
  MOUSESKETCH_GENERATIVE_RECORDER="$<TARGET_FILE:mousesketch-generative-record>"
  MOUSESKETCH_TYPOGRAPHY_RECORDER="$<TARGET_FILE:mousesketch-typography-record>"
  MOUSESKETCH_RANDOM_DISCS_RECORDER="$<TARGET_FILE:mousesketch-test-random-discs-record>"
  MOUSESKETCH_RAND_DISC_RECORDER="$<TARGET_FILE:mousesketch-test-rand-disc-record>")
add_dependencies(mousesketch_recorder_tests mousesketch mousesketch-record mousesketch-minimal-record
                 mousesketch-shapes-record mousesketch-generative-record mousesketch-typography-record
                 mousesketch-test-random-discs-record mousesketch-test-rand-disc-record)
mousesketch_target_options(mousesketch_recorder_tests)
gtest_discover_tests(mousesketch_recorder_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
