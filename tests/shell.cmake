# Runner, clock, log, drawing state, window and frame loop.

mousesketch_add_test(mousesketch_clock_log_tests SOURCES clock_log_tests.cpp)
# No GL window of its own: runs the runner before any window exists and GLUT's
# game mode in children. Sees the exit callback's media hooks through the
# runner's seam (ofSetMediaExitHooks).
mousesketch_add_test(mousesketch_runner_tests X SOURCES runner_tests.cpp)
# The drawing state before any window (and its graphic defaults) exists.
mousesketch_add_test(mousesketch_drawing_defaults_tests SOURCES drawing_defaults_tests.cpp)
mousesketch_add_test(mousesketch_graphics_state_tests GL SOURCES graphics_state_tests.cpp)
mousesketch_add_test(mousesketch_style_tests GL SOURCES style_tests.cpp)  # blending, the style and matrix stacks
mousesketch_add_test(mousesketch_frame_loop_tests GL SOURCES frame_loop_tests.cpp)

# Sees the pacing sleeps through a link-time wrap of usleep, and the vertical-
# sync choice through wraps of the GLX extension string and function lookup;
# reads the window title with Xlib.
find_package(X11 REQUIRED)  # X11::X11
mousesketch_add_test(mousesketch_window_tests GL SOURCES window_tests.cpp)
target_link_options(mousesketch_window_tests PRIVATE
  -Wl,--wrap=usleep,--wrap=glXQueryExtensionsString,--wrap=glXGetProcAddressARB)
target_link_libraries(mousesketch_window_tests PRIVATE X11::X11)
