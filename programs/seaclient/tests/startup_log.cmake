# Runs the client once on the sample resource tree and checks that its log file
# holds the banner, that the log was configured from the tree's resources.xml
# and that the sample personality ran from start-up to shutdown. With SAMPLE_DIR the client starts in that directory without
# --res and mounts what its paths.xml names.
get_filename_component(exe_dir "${SEACLIENT}" DIRECTORY)
set(log "${exe_dir}/profile/python.log")
file(REMOVE_RECURSE "${exe_dir}/profile")
if(DEFINED SAMPLE_DIR)
  execute_process(COMMAND "${SEACLIENT}" WORKING_DIRECTORY "${SAMPLE_DIR}" RESULT_VARIABLE result)
else()
  execute_process(COMMAND "${SEACLIENT}" --res "${SAMPLE_RES}" RESULT_VARIABLE result)
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "seaclient exited with ${result}")
endif()
file(READ "${log}" text)
foreach(expected
    "/============================================================================================================\\"
    "seaclient "
    " starting on "
    "INFO: [Script] [Personality] onInit(False): component client"
    "INFO: [Script] [Personality] onFini after a started run"
    "\\============================================================================================================/")
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "python.log lacks '${expected}':\n${text}")
  endif()
endforeach()
# No crash monitor library is shipped: the crash-report client says so and
# the engine keeps handling crashes; that is the one error expected.
foreach(expected
    "WARNING: [PYX monitor] Unable to load PYX library=\"${exe_dir}/pyx_monitor_client.dll\". Error:126"
    "ERROR: [PYX] Library initialization failed!")
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "python.log lacks '${expected}':\n${text}")
  endif()
endforeach()
string(REPLACE "ERROR: [PYX] Library initialization failed!" "" text "${text}")
# Without the engine configuration the log would say that it took defaults.
foreach(unexpected "No section scriptLogger" "ERROR" "CRITICAL" "took more than")
  string(FIND "${text}" "${unexpected}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "python.log holds '${unexpected}':\n${text}")
  endif()
endforeach()
