# The recorders against the GLUT window: each sketch also built as
# NAME-glut-reference (its own sources and main, the framework's GLUT
# backend, support/GlutReference.cpp), beside its recorder, which draws its
# frames in a real window on the recorder's clock; GLUT's main loop and
# buffer swap are wrapped for that. The test compares the two, frame for
# frame, on an X server of its own.
set(reference_sketches mousesketch mousesketch-minimal mousesketch-shapes mousesketch-generative
    mousesketch-test-random-discs mousesketch-test-rand-disc mousesketch-test-trail mousesketch-lines
    mousesketch-images)
set(reference_programs)
foreach(sketch IN LISTS reference_sketches)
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
target_compile_definitions(mousesketch_reference_tests PRIVATE
  MOUSESKETCH_RECORDER="$<TARGET_FILE:mousesketch-record>"
  MOUSESKETCH_MINIMAL_RECORDER="$<TARGET_FILE:mousesketch-minimal-record>"
  MOUSESKETCH_SHAPES_RECORDER="$<TARGET_FILE:mousesketch-shapes-record>"
  MOUSESKETCH_GENERATIVE_RECORDER="$<TARGET_FILE:mousesketch-generative-record>"
  MOUSESKETCH_RANDOM_DISCS_RECORDER="$<TARGET_FILE:mousesketch-test-random-discs-record>"
  MOUSESKETCH_RAND_DISC_RECORDER="$<TARGET_FILE:mousesketch-test-rand-disc-record>"
  MOUSESKETCH_TRAIL_RECORDER="$<TARGET_FILE:mousesketch-test-trail-record>"
  MOUSESKETCH_LINES_RECORDER="$<TARGET_FILE:mousesketch-lines-record>"
  MOUSESKETCH_IMAGES_RECORDER="$<TARGET_FILE:mousesketch-images-record>")
add_dependencies(mousesketch_reference_tests ${reference_programs})
