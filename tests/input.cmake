# Input dispatch and the core event hub: the GLUT input callbacks and the
# broadcasts, driven from inside the running loop; Escape against the real
# sketch binary on an X server of the test's own.
mousesketch_add_test(input_tests GL SOURCES input_tests.cpp)
mousesketch_add_test(events_tests GL SOURCES events_tests.cpp)
# Their pixel checks read the finished frame at the moment it is swapped.
target_link_options(input_tests PRIVATE -Wl,--wrap=glutSwapBuffers)
target_link_options(events_tests PRIVATE -Wl,--wrap=glutSwapBuffers)

find_package(X11 REQUIRED)  # X11::X11, X11::Xtst (libxtst-dev)
mousesketch_add_test(escape_tests SOURCES escape_tests.cpp)
target_link_libraries(escape_tests PRIVATE X11::X11 X11::Xtst)
target_compile_definitions(escape_tests PRIVATE MOUSESKETCH_BINARY="$<TARGET_FILE:mousesketch>")
add_dependencies(escape_tests mousesketch)
