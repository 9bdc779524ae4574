# The harness that the tests, the benchmark and the recorder share.
add_executable(mousesketch_harness_tests harness_tests.cpp)
target_link_libraries(mousesketch_harness_tests PRIVATE GTest::gtest_main mousesketch_harness_process)
mousesketch_target_options(mousesketch_harness_tests)
gtest_discover_tests(mousesketch_harness_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 60)

# The pages' web server from the client's side, over sockets (no browser).
add_executable(mousesketch_server_tests server_tests.cpp)
target_link_libraries(mousesketch_server_tests PRIVATE GTest::gtest_main mousesketch_harness_web)
mousesketch_target_options(mousesketch_server_tests)
gtest_discover_tests(mousesketch_server_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 60)
