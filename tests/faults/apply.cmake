# Reads the deliberate-fault list (faults.cmake next to this file) and acts on
# a source tree:
#
#   cmake -DSOURCE=<tree> -DMODE=list  -P apply.cmake   print "<set> <name>" per fault
#   cmake -DSOURCE=<tree> -DMODE=check -P apply.cmake   every snippet occurs exactly once
#   cmake -DSOURCE=<tree> -DMODE=apply -DNAME=<fault> -P apply.cmake   apply it, print its file
#
# apply rewrites one file of SOURCE in place; the caller restores it. Faults may
# touch only the product code (framework/, src/), so the list means the same
# wherever the tests and their support code live. Every mode fails loudly on a
# malformed list, an unknown name or a snippet that does not occur exactly once.
cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED SOURCE OR NOT IS_DIRECTORY "${SOURCE}")
  message(FATAL_ERROR "apply.cmake: SOURCE must name the tree to act on (got '${SOURCE}')")
endif()
if(NOT MODE MATCHES "^(list|check|apply)$")
  message(FATAL_ERROR "apply.cmake: MODE must be list, check or apply (got '${MODE}')")
endif()
if(MODE STREQUAL "apply" AND NOT NAME)
  message(FATAL_ERROR "apply.cmake: MODE=apply needs NAME")
endif()

set(fault_set_name "")  # set of the faults that follow; fault_set() changes it
set(fault_names "")     # every name seen, to refuse duplicates
set(fault_applied OFF)  # NAME was found and applied

# Start the set of the faults that follow (shell, drawing, sketch).
macro(fault_set set_name)
  set(fault_set_name "${set_name}")
endmacro()

# Number of non-overlapping occurrences of needle in haystack.
function(fault_count haystack needle out)
  string(LENGTH "${haystack}" full)
  string(REPLACE "${needle}" "" stripped "${haystack}")
  string(LENGTH "${stripped}" rest)
  string(LENGTH "${needle}" one)
  math(EXPR n "(${full} - ${rest}) / ${one}")
  set(${out} ${n} PARENT_SCOPE)
endfunction()

# One fault: in file (relative to SOURCE), replace old, which must occur
# exactly once, with new. A function, not a macro: the snippets are taken
# as they are, never re-expanded.
function(fault name file old new)
  if(NOT fault_set_name)
    message(FATAL_ERROR "fault ${name}: no fault_set() before it")
  endif()
  if("${name}" IN_LIST fault_names)
    message(FATAL_ERROR "fault ${name}: the name is used twice")
  endif()
  list(APPEND fault_names "${name}")
  set(fault_names "${fault_names}" PARENT_SCOPE)
  if(NOT "${file}" MATCHES "^(framework|src)/")
    message(FATAL_ERROR "fault ${name}: ${file} is not product code (framework/ or src/)")
  endif()
  if("${old}" STREQUAL "${new}")
    message(FATAL_ERROR "fault ${name}: the replacement equals the snippet")
  endif()

  if(MODE STREQUAL "list")
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${fault_set_name} ${name}")
  elseif(MODE STREQUAL "check" OR NAME STREQUAL "${name}")
    if(NOT EXISTS "${SOURCE}/${file}")
      message(FATAL_ERROR "fault ${name}: no file ${file}")
    endif()
    file(READ "${SOURCE}/${file}" fault_text)
    fault_count("${fault_text}" "${old}" fault_n)
    if(NOT fault_n EQUAL 1)
      message(FATAL_ERROR "fault ${name}: the snippet occurs ${fault_n} times in ${file}, not once:\n${old}")
    endif()
    if(MODE STREQUAL "apply")
      string(REPLACE "${old}" "${new}" fault_text "${fault_text}")
      file(WRITE "${SOURCE}/${file}" "${fault_text}")
      execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${file}")  # for the caller to restore
      set(fault_applied ON PARENT_SCOPE)
    endif()
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/faults.cmake)

if(MODE STREQUAL "apply" AND NOT fault_applied)
  message(FATAL_ERROR "apply.cmake: no fault named ${NAME}")
endif()
