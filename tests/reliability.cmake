# Reliability: the real binary under hostile input (the soak) and with broken
# standard output, the clock over long runs, frame pacing with the clock set
# back.
find_package(Threads REQUIRED)

mousesketch_add_test(mousesketch_output_fault_tests SOURCES output_fault_tests.cpp)
target_link_libraries(mousesketch_output_fault_tests PRIVATE mousesketch_program_test)
target_compile_definitions(mousesketch_output_fault_tests PRIVATE MOUSESKETCH_BINARY="$<TARGET_FILE:mousesketch>")
add_dependencies(mousesketch_output_fault_tests mousesketch)

# The soak: the real binary under a seeded random stream of X input, 60 s
# (30 s on the sanitizer build, which runs it after the plain one). Resident
# memory may grow 3 MB from warm-up to the end; 8 MB under the sanitizers,
# whose allocator recycles its quarantine in bursts.
if(MOUSESKETCH_SANITIZE)
  set(soak_default_seconds 30)
  set(soak_rss_growth_mb 8)
else()
  set(soak_default_seconds 60)
  set(soak_rss_growth_mb 3)
endif()
set(MOUSESKETCH_SOAK_SECONDS ${soak_default_seconds} CACHE STRING "Length of the soak's input stream, seconds")
set(MOUSESKETCH_SOAK_SEED 20260101 CACHE STRING "Seed of the soak's input stream")
add_executable(mousesketch_soak soak/soak.cpp)
target_link_libraries(mousesketch_soak PRIVATE mousesketch_harness Threads::Threads)
mousesketch_target_options(mousesketch_soak)
add_dependencies(mousesketch_soak mousesketch)
add_test(NAME soak
         COMMAND mousesketch_soak --binary $<TARGET_FILE:mousesketch> --seconds ${MOUSESKETCH_SOAK_SECONDS}
                 --seed ${MOUSESKETCH_SOAK_SEED} --max-events 200000 --rss-growth-mb ${soak_rss_growth_mb})
math(EXPR soak_timeout "${MOUSESKETCH_SOAK_SECONDS} + 240")
set_tests_properties(soak PROPERTIES TIMEOUT ${soak_timeout} FIXTURES_REQUIRED mousesketch_built)

mousesketch_add_test(mousesketch_long_run_tests SOURCES long_run_tests.cpp)
mousesketch_add_test(mousesketch_pacing_tests GL SOURCES pacing_tests.cpp)
