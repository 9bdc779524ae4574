# Input dispatch and the core event hub: the GLUT input callbacks and the
# broadcasts, driven from inside the running loop; Escape against the real
# sketch binary on an X server of the test's own.
# Their pixel checks read the finished frame at the moment it is swapped.
foreach(name input_tests events_tests)
  mousesketch_add_test(${name} GL SOURCES ${name}.cpp support/SwapHook.cpp)
  target_link_options(${name} PRIVATE -Wl,--wrap=glutSwapBuffers)
endforeach()

mousesketch_add_test(escape_tests SOURCES escape_tests.cpp)
target_link_libraries(escape_tests PRIVATE sketch_harness)
target_compile_definitions(escape_tests PRIVATE MOUSESKETCH_BINARY="$<TARGET_FILE:mousesketch>")
add_dependencies(escape_tests mousesketch)
