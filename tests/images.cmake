# Images: files, drawing, pixel access, screen grabs, the image library's exit hook, the data path.

# Sees every texture through link-time wraps (the real GL still does the work).
mousesketch_add_test(mousesketch_image_tests GL SOURCES image_tests.cpp support/TextureLog.cpp)
target_link_options(mousesketch_image_tests PRIVATE
  -Wl,--wrap=glGenTextures,--wrap=glDeleteTextures,--wrap=glTexImage2D,--wrap=glGetIntegerv)

# No GL window of its own: loads images before any window exists and runs the
# exit sequence in children; sees FreeImage's start and end through wraps.
mousesketch_add_test(mousesketch_image_exit_tests X SOURCES image_exit_tests.cpp)
target_link_options(mousesketch_image_exit_tests PRIVATE
  -Wl,--wrap=FreeImage_Initialise,--wrap=FreeImage_DeInitialise)

# ofPixels in memory, no GL.
mousesketch_add_test(mousesketch_pixels_tests SOURCES pixels_tests.cpp)
# The data path, and the test sketch that loads through it run from another
# folder (tests/sketches/data_path.cpp, its recorder: an X server of its own).
mousesketch_add_test(mousesketch_data_path_tests SOURCES data_path_tests.cpp)
target_link_libraries(mousesketch_data_path_tests PRIVATE mousesketch_harness_process)
target_include_directories(mousesketch_data_path_tests PRIVATE support)
target_compile_definitions(mousesketch_data_path_tests PRIVATE
  MOUSESKETCH_DATA_PATH_RECORDER="$<TARGET_FILE:mousesketch-test-data-path-record>")
add_dependencies(mousesketch_data_path_tests mousesketch-test-data-path-record)

# Off-screen buffers and meshes, in the real window.
mousesketch_add_test(mousesketch_fbo_mesh_tests GL SOURCES fbo_mesh_tests.cpp)
