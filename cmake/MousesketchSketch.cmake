# mousesketch_add_sketch(<name> <source>...)
#
# An executable <name> for a sketch on the framework, from its sources: they
# hold the sketch's main (an ofAppGlutWindow, ofSetupOpenGL, ofRunApp). Link
# further libraries to <name> as to any target.
function(mousesketch_add_sketch name)
  if(NOT ARGN)
    message(FATAL_ERROR "mousesketch_add_sketch(${name}): no sources given")
  endif()
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE mousesketch::framework)
endfunction()
