# Circles, lines, shapes, curves, value mapping and colours.

# Circles and lines; counts the circle table's trigonometry and records its angles
# through link-time wraps.
mousesketch_add_test(mousesketch_circle_line_tests GL SOURCES circle_line_tests.cpp)
target_link_options(mousesketch_circle_line_tests PRIVATE -Wl,--wrap=cosf,--wrap=sinf,--wrap=sincosf)

# Shapes; counts the tessellators and their callbacks through link-time wraps
# (the real GLU still does the work).
mousesketch_add_test(mousesketch_shape_tests GL SOURCES shape_tests.cpp)
target_link_options(mousesketch_shape_tests PRIVATE
  -Wl,--wrap=gluNewTess,--wrap=gluDeleteTess,--wrap=gluTessVertex,--wrap=gluTessCallback)

# Curves, curve vertices and rounded rectangles.
mousesketch_add_test(mousesketch_curve_tests GL SOURCES curve_tests.cpp)

mousesketch_add_test(mousesketch_map_tests SOURCES map_tests.cpp)
mousesketch_add_test(mousesketch_colour_tests SOURCES colour_tests.cpp)

# Rectangles, triangles, points, line width, the other colour forms and
# transforms; bitmap text.
mousesketch_add_test(mousesketch_primitive_tests GL SOURCES primitive_tests.cpp)
# With the glyph runs of the renderers that draw GLUT's font themselves.
mousesketch_add_test(mousesketch_text_tests GL SOURCES text_tests.cpp
  ${PROJECT_SOURCE_DIR}/framework/graphics/ofBitmapFont.cpp $<TARGET_OBJECTS:mousesketch_font_data>)
