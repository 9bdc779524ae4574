# Images: files, drawing, pixel access, screen grabs and the image library's exit hook.

# Sees every texture through link-time wraps (the real GL still does the work).
mousesketch_add_test(mousesketch_image_tests GL SOURCES image_tests.cpp)
target_link_options(mousesketch_image_tests PRIVATE
  -Wl,--wrap=glGenTextures,--wrap=glDeleteTextures,--wrap=glTexImage2D)

# No GL window of its own: loads images before any window exists and runs the
# exit sequence in children; sees FreeImage's start and end through wraps.
mousesketch_add_test(mousesketch_image_exit_tests X SOURCES image_exit_tests.cpp)
target_link_options(mousesketch_image_exit_tests PRIVATE
  -Wl,--wrap=FreeImage_Initialise,--wrap=FreeImage_DeInitialise)

# ofPixels in memory, no GL.
mousesketch_add_test(mousesketch_pixels_tests SOURCES pixels_tests.cpp)
