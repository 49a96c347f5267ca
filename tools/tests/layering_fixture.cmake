# Runs the layering check on its fixture, where lone/lone.cpp includes a module
# it does not depend on and mid/mid.cpp an internal header of base, and expects
# exactly those two faults; the includes the dependencies allow (top reaching
# base through mid, the tests of mid reaching their test dependency lone, a
# module's own internal header) pass.
execute_process(
  COMMAND "${PYTHON}" "${CHECKER}" "${FIXTURE}/modules.txt" "${FIXTURE}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the layering check passed its faulty fixture:\n${output}")
endif()
foreach(expected
    "lone/lone.cpp:3: \"mid/mid.h\" belongs to module 'mid', which module 'lone' does not depend on"
    "mid/mid.cpp:6: \"base/internal/secret.h\" is an internal header of module 'base'"
    "check_layering: 4 modules, 2 faults")
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "layering check output lacks '${expected}':\n${output}")
  endif()
endforeach()
