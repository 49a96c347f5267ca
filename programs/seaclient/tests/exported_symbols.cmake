# The program exports the two 32-bit data symbols the graphics drivers look
# for, each in the initialised data.
execute_process(COMMAND "${NM}" -D --defined-only "${SEACLIENT}" OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${SEACLIENT}")
endif()
foreach(name NvOptimusEnablement AmdPowerXpressRequestHighPerformance)
  string(REGEX MATCH "[0-9a-f]+ [DdGg] ${name}\n" found "${symbols}")
  if(NOT found)
    message(FATAL_ERROR "${name} is not exported as data:\n${symbols}")
  endif()
endforeach()
