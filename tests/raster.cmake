# The transform model and the raster model, compared bit for bit with the
# vertices GL reports in feedback mode and pixel for pixel with what the real
# test window's rasteriser lights.
mousesketch_add_test(mousesketch_transform_model_tests GL SOURCES transform_model_tests.cpp)
mousesketch_add_test(mousesketch_raster_model_tests GL SOURCES raster_model_tests.cpp)
