# Runs the client once on the sample resource tree and checks that its log file
# holds the banner and the records cached during start-up.
get_filename_component(exe_dir "${SEACLIENT}" DIRECTORY)
set(log "${exe_dir}/profile/python.log")
file(REMOVE_RECURSE "${exe_dir}/profile")
execute_process(COMMAND "${SEACLIENT}" --res "${SAMPLE_RES}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "seaclient exited with ${result}")
endif()
file(READ "${log}" text)
foreach(expected
    "/============================================================================================================\\"
    "seaclient "
    " starting on "
    ": NOTICE: [Other] No section scriptLogger in provided config, use default python.log\n"
    "\\============================================================================================================/")
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "python.log lacks '${expected}':\n${text}")
  endif()
endforeach()
