# Configures the floors fixture and expects it to fail with one message per
# refused dependency, naming both modules with their floors, and no other.
set(build "${WORK_DIR}/floors_fixture")
file(REMOVE_RECURSE "${build}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${FIXTURE}" -B "${build}" -G Ninja "-DOV_CMAKE_DIR=${OV_CMAKE_DIR}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "configure accepted dependencies the floors refuse:\n${output}")
endif()
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
foreach(expected
    "Module 'low' (low, floor 1 bottom, base wing) may not depend on 'high' (high, floor 2 top, base wing): it is not on a lower floor."
    "Module 'sim' (sim, floor 3 sim-floor, simulation wing) may not depend on 'pres' (pres, floor 2 pres-floor, presentation wing): it is in the other wing and cmake/Floors.cmake names no exception for this edge.")
  string(FIND "${flat}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "configure output lacks '${expected}':\n${output}")
  endif()
endforeach()
string(REGEX MATCHALL "may not depend on" refusals "${flat}")
list(LENGTH refusals count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "expected 2 refusals, got ${count}:\n${output}")
endif()
