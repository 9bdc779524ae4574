# Reliability: the real binary under hostile input (the soak) and with broken
# standard output, the clock over long runs, frame pacing with the clock set
# back.
find_package(X11 REQUIRED)  # X11::X11, X11::Xtst
find_package(Threads REQUIRED)

# Drives the real binary on a private X server (soak and output faults).
add_library(sketch_harness STATIC soak/SketchHarness.cpp)
target_include_directories(sketch_harness PUBLIC soak)
target_link_libraries(sketch_harness PUBLIC X11::X11 X11::Xtst)
mousesketch_target_options(sketch_harness)

mousesketch_add_test(output_fault_tests SOURCES output_fault_tests.cpp)
target_link_libraries(output_fault_tests PRIVATE sketch_harness)
target_compile_definitions(output_fault_tests PRIVATE MOUSESKETCH_BINARY="$<TARGET_FILE:mousesketch>")
add_dependencies(output_fault_tests mousesketch)
