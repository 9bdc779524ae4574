# Input dispatch and the core event hub: the GLUT input callbacks and the
# broadcasts, driven from inside the running loop; Escape against the real
# sketch binary on an X server of the test's own.
# Their pixel checks read the finished frame at the moment it is swapped.
foreach(name input_tests events_tests)
  mousesketch_add_test(mousesketch_${name} GL SOURCES ${name}.cpp support/SwapHook.cpp)
  target_link_options(mousesketch_${name} PRIVATE -Wl,--wrap=glutSwapBuffers)
endforeach()
# Sends real input to its window through XTest.
target_link_libraries(mousesketch_input_tests PRIVATE mousesketch_harness)

mousesketch_add_test(mousesketch_escape_tests SOURCES escape_tests.cpp)
target_link_libraries(mousesketch_escape_tests PRIVATE mousesketch_program_test)
target_compile_definitions(mousesketch_escape_tests PRIVATE MOUSESKETCH_BINARY="$<TARGET_FILE:mousesketch>")
add_dependencies(mousesketch_escape_tests mousesketch)
