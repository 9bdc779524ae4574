# Random numbers, noise and the small math (ofMath.h, ofPoint). ofMath.cpp
# and ofTypes.cpp are compiled into each of three executables of the same
# tests, at -O0, at -O2 and at -O2 -march=native (FMA on most machines), with
# the framework's -ffp-contract=off: the values pinned in the tests must come
# out of every build.
set(random_noise_flags_debug -O0)
set(random_noise_flags_release -O2)
set(random_noise_flags_native -O2 -march=native)
foreach(build debug release native)
  set(target mousesketch_random_noise_tests_${build})
  add_executable(${target} random_noise_tests.cpp math_tests.cpp
                 ${PROJECT_SOURCE_DIR}/framework/utils/ofMath.cpp ${PROJECT_SOURCE_DIR}/framework/utils/ofTypes.cpp
                 ${PROJECT_SOURCE_DIR}/framework/utils/ofUtils.cpp
                 ${PROJECT_SOURCE_DIR}/framework/utils/ofUtilsPlatformLinux.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/framework/utils)
  target_link_libraries(${target} PRIVATE GTest::gtest_main)
  mousesketch_target_options(${target})
  # After the build type's own flags, so that this -O is the one that counts.
  target_compile_options(${target} PRIVATE ${random_noise_flags_${build}})
  gtest_discover_tests(${target} TEST_PREFIX "ofMath_${build}." DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endforeach()
