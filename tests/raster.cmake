# The raster model of lines and points, compared pixel for pixel with what the
# real test window's rasteriser lights.
mousesketch_add_test(mousesketch_raster_model_tests GL SOURCES raster_model_tests.cpp)
