# AddressSanitizer with its leak check and UndefinedBehaviorSanitizer over the
# whole build: framework, sketch, the binary and every test. Included before
# the first target, so the directory-wide options reach all of them. Any
# finding ends the process with a failure (no recovery), so it fails its test.
# The run-time options and the suppressions are set by scripts/test.sh.

# float-cast-overflow is not part of -fsanitize=undefined in GCC; the framework
# converts floats to int (window size, body radius), so it is asked for here.
set(MOUSESKETCH_SANITIZERS address,undefined,float-cast-overflow)
add_compile_options(-fsanitize=${MOUSESKETCH_SANITIZERS} -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=${MOUSESKETCH_SANITIZERS})
# GCC 12 reports a spurious maybe-uninitialized inside libstdc++'s std::regex
# when it is instrumented; the plain build keeps the warning.
add_compile_options(-Wno-maybe-uninitialized)

# Every executable of this build gets the no-op dlclose, which keeps Mesa's
# driver mapped until the leak check (see KeepDriverLoaded.cpp). The executable
# must export it, or the driver's loader would still bind the real one.
add_library(mousesketch_keep_driver_loaded OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/../tests/sanitizer/KeepDriverLoaded.cpp)
mousesketch_target_options(mousesketch_keep_driver_loaded)
target_link_options(mousesketch_keep_driver_loaded INTERFACE -Wl,--export-dynamic-symbol=dlclose)

function(mousesketch_keep_driver_loaded dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_libraries(${target} PRIVATE mousesketch_keep_driver_loaded)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    mousesketch_keep_driver_loaded(${subdir})
  endforeach()
endfunction()

# Run once the whole tree is configured, when every executable exists.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR}
               CALL mousesketch_keep_driver_loaded ${CMAKE_SOURCE_DIR})
