# SIGTERM (a service manager's stop, like Ctrl+C's SIGINT) closes the main
# window as its close button does: the client shuts down in order and exits
# with 0. The personality here never quits by itself.
get_filename_component(exe_dir "${SEACLIENT}" DIRECTORY)
set(log "${exe_dir}/profile/python.log")
set(tree "${WORK_DIR}/tree-that-runs-on")
file(REMOVE_RECURSE "${tree}" "${exe_dir}/profile")
file(COPY "${SAMPLE_RES}/" DESTINATION "${tree}" PATTERN "*.pyc" EXCLUDE)
file(READ "${tree}/personality.xml" settings)
string(REGEX REPLACE "<quitAfterFrames>[^<]*</quitAfterFrames>" "<quitAfterFrames>-1</quitAfterFrames>" settings
       "${settings}")
file(WRITE "${tree}/personality.xml" "${settings}")
set(ENV{SEACLIENT_RUNTIME_DIR} "${WORK_DIR}/runtime-close-signal")
set(ENV{TMPDIR} "${WORK_DIR}")
# The signal goes once the frames run (a loaded machine may take long to
# get there), so that it meets the running client and not its start.
execute_process(
  COMMAND bash -c [=[
    "$1" --res "$2" & client=$!
    for _ in $(seq 600); do
      grep -qs '\[Personality\] frame 1' "$3" && break
      sleep 0.1
    done
    kill -TERM "$client"
    wait "$client"
  ]=] close-signal "${SEACLIENT}" "${tree}" "${log}"
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the client stopped by SIGTERM exited with ${result}:\n${errors}")
endif()
file(READ "${log}" text)
foreach(expected "[Personality] frame 1" "[Personality] fini after " "[Personality] onFini after a started run")
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "python.log lacks '${expected}':\n${text}")
  endif()
endforeach()
file(REMOVE_RECURSE "${tree}")
