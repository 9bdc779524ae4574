# The mouse figure: update arithmetic (no display), drawing (GL), and the real
# sketch binary end to end.
mousesketch_add_test(figure_tests SOURCES figure_tests.cpp)
