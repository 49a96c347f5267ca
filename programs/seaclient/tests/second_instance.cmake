# A client started while another holds the instance lock of the same runtime
# root ends at once with exit code -1 (255) and says so on standard error;
# once the lock is free it starts.
# The `flock` tool holds the lock the way a running client does and runs the
# second client meanwhile.
set(root "${WORK_DIR}/second_instance_runtime")
file(REMOVE_RECURSE "${root}")
file(MAKE_DIRECTORY "${root}")
file(CHMOD "${root}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{SEACLIENT_RUNTIME_DIR} "${root}")
set(lock "${root}/oseaclient.mutex.instance")
execute_process(COMMAND flock -x "${lock}" "${SEACLIENT}" --res "${SAMPLE_RES}" RESULT_VARIABLE result
                ERROR_VARIABLE errors)
if(NOT result EQUAL 255)
  message(FATAL_ERROR "the second client exited with ${result}, not 255")
endif()
string(FIND "${errors}" "seaclient: another client is already running (no log was written)\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the second client did not say why it ended:\n${errors}")
endif()
execute_process(COMMAND "${SEACLIENT}" --res "${SAMPLE_RES}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the client exited with ${result} once the lock was free")
endif()
file(REMOVE_RECURSE "${root}")
