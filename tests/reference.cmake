# The recorders against the GLUT window: each sketch also built as
# NAME-glut-reference (its own sources and main, the framework's GLUT
# backend, support/GlutReference.cpp), beside its recorder, which draws its
# frames in a real window on the recorder's clock; GLUT's main loop and
# buffer swap are wrapped for that. The test compares the two, frame for
# frame, on an X server of its own.
# Each sketch with the seconds it is recorded for (at 30 fps); the browser
# tests' own (lines, images) where this tree builds them.
set(reference_sketches mousesketch:1 mousesketch-minimal:1 mousesketch-shapes:1 mousesketch-generative:1
    mousesketch-test-random-discs:1 mousesketch-test-rand-disc:1 mousesketch-test-trail:2 mousesketch-lines:1
    mousesketch-images:1)
set(reference_programs)
set(reference_cases)  # NAME|NAME-record's path|seconds, for the test
foreach(entry IN LISTS reference_sketches)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 sketch)
  list(GET entry 1 seconds)
  if(NOT TARGET ${sketch}-record)
    continue()
  endif()
  list(APPEND reference_cases "${sketch}|$<TARGET_FILE:${sketch}-record>|${seconds}")
  get_target_property(dir ${sketch} SOURCE_DIR)
  get_target_property(sketch_sources ${sketch} SOURCES)
  get_target_property(libraries ${sketch} LINK_LIBRARIES)
  set(sources)
  foreach(source IN LISTS sketch_sources)
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${dir}")
    list(APPEND sources "${source}")
  endforeach()
  set(reference ${sketch}-glut-reference)
  add_executable(${reference} ${sources} support/GlutReference.cpp ${PROJECT_SOURCE_DIR}/recorder/Options.cpp)
  target_include_directories(${reference} PRIVATE ${PROJECT_SOURCE_DIR}/recorder ${PROJECT_SOURCE_DIR}/harness)
  target_link_libraries(${reference} PRIVATE ${libraries})
  target_link_options(${reference} PRIVATE -Wl,--wrap=glutMainLoop,--wrap=glutSwapBuffers)
  get_target_property(out ${sketch}-record RUNTIME_OUTPUT_DIRECTORY)
  if(NOT out)
    get_target_property(out ${sketch}-record BINARY_DIR)
  endif()
  set_target_properties(${reference} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${out}")
  mousesketch_target_options(${reference})
  list(APPEND reference_programs ${reference} ${sketch}-record)
endforeach()

mousesketch_add_test(mousesketch_reference_tests X SOURCES reference_tests.cpp)
target_link_libraries(mousesketch_reference_tests PRIVATE mousesketch_harness_process FreeImage::FreeImage)
string(JOIN "," reference_cases ${reference_cases})
target_compile_definitions(mousesketch_reference_tests PRIVATE "MOUSESKETCH_REFERENCE_CASES=\"${reference_cases}\"")
add_dependencies(mousesketch_reference_tests ${reference_programs})
