# Start-ups that end early, each as the built program in a child process on a
# copy of the sample tree changed for it. Each ends with a non-zero status
# and standard error names the failure: one "seaclient: ..." line naming the
# log, or the fatal error's report.
get_filename_component(exe_dir "${SEACLIENT}" DIRECTORY)
set(log "${exe_dir}/profile/python.log")
set(ENV{TMPDIR} "${WORK_DIR}")

function(copy_sample_tree name out)
  set(tree "${WORK_DIR}/${name}")
  file(REMOVE_RECURSE "${tree}")
  file(COPY "${SAMPLE_RES}/" DESTINATION "${tree}" PATTERN "*.pyc" EXCLUDE)
  set(${out} "${tree}" PARENT_SCOPE)
endfunction()

# Runs the client with the arguments after `expected_status` and checks the
# status (ANY: any but 0) and that standard error holds `expected_error`.
function(expect_failure name expected_status expected_error)
  set(ENV{SEACLIENT_RUNTIME_DIR} "${WORK_DIR}/runtime-${name}")
  file(REMOVE_RECURSE "${exe_dir}/profile")
  execute_process(COMMAND "${SEACLIENT}" ${ARGN} RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(expected_status STREQUAL "ANY")
    if(result EQUAL 0)
      message(FATAL_ERROR "${name}: the client exited with 0:\n${errors}")
    endif()
  elseif(NOT result EQUAL expected_status)
    message(FATAL_ERROR "${name}: the client exited with ${result}, not ${expected_status}:\n${errors}")
  endif()
  string(FIND "${errors}" "${expected_error}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: standard error lacks '${expected_error}':\n${errors}")
  endif()
endfunction()

# Scripts that cannot start (no site module): the main-loop tasks do not
# start; the client ends with 1 instead of waiting.
copy_sample_tree(tree-without-site tree)
file(REMOVE "${tree}/scripts.zip/scripts/ov_site.py")
expect_failure(scripts-do-not-start 1
  "seaclient: the start failed: the main-loop tasks did not start; see ${log}\n" --res "${tree}")
file(READ "${log}" text)
foreach(expected "ERROR: [App] App::bgInitTask: the main-loop tasks did not start" "Script initialized = false")
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "python.log lacks '${expected}':\n${text}")
  endif()
endforeach()
string(FIND "${text}" "[Personality] start" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the personality started without its tasks:\n${text}")
endif()

copy_sample_tree(tree-without-personality tree)
file(REMOVE "${tree}/scripts.zip/scripts/OVPersonality.py")
expect_failure(no-personality ANY "App::initPersonality: Could not load personality module <OVPersonality>!"
  --res "${tree}")

copy_sample_tree(tree-with-empty-config tree)
file(WRITE "${tree}/engine_config.xml" "<engine_config.xml>\n</engine_config.xml>\n")
expect_failure(empty-engine-config ANY "Could not load config file: engine_config.xml!" --res "${tree}")

expect_failure(no-resource-tree ANY "Could not find resources.xml" --res "${WORK_DIR}/no-such-tree")

expect_failure(replay-of-another-version 255
  "seaclient: the replay ${WORK_DIR}/old.vemoreplay is of another client version; see ${log}\n"
  --res "${SAMPLE_RES}" "${WORK_DIR}/old.vemoreplay")
