# After Orvane.restartGame the client shuts down without hiding its window
# and starts itself again with the same arguments: the second start mounts
# the same tree and runs the same personality, which then quits. The
# personality tells the two starts apart by a marker file. It has no init and
# no fini: each missing call is an attribute error in the log, and the start
# completes all the same.
get_filename_component(exe_dir "${SEACLIENT}" DIRECTORY)
set(log "${exe_dir}/profile/python.log")
set(tree "${WORK_DIR}/tree-that-restarts")
set(marker "${WORK_DIR}/restarted.marker")
file(REMOVE_RECURSE "${tree}" "${marker}" "${exe_dir}/profile")
file(COPY "${SAMPLE_RES}/" DESTINATION "${tree}" PATTERN "*.pyc" EXCLUDE)
file(WRITE "${tree}/scripts.zip/scripts/OVPersonality.py" "import os
import Orvane
MARKER = '${marker}'
def onInit(isReloading):
    pass
def start():
    if os.path.exists(MARKER):
        Orvane.logInfo('Restart', 'second start')
        Orvane.quit()
    else:
        open(MARKER, 'w').close()
        Orvane.logInfo('Restart', 'first start, restarting')
        Orvane.restartGame()
")
set(ENV{SEACLIENT_RUNTIME_DIR} "${WORK_DIR}/runtime-restart")
set(ENV{TMPDIR} "${WORK_DIR}")
execute_process(COMMAND "${SEACLIENT}" --res "${tree}" RESULT_VARIABLE result ERROR_VARIABLE errors TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the restarted client exited with ${result}:\n${errors}")
endif()
file(READ "${log}" text)
set(rest "${text}")
foreach(expected "ERROR: [Other] App::initPersonality: " "AttributeError: 'module' object has no attribute 'init'"
                 "[Restart] first start, restarting" "Quitting app" "ClientApp::~ClientApp: "
                 "AttributeError: 'module' object has no attribute 'fini'" "\\=====" "/=====" "[Restart] second start"
                 "Quitting app" "\\=====")
  string(FIND "${rest}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "python.log lacks '${expected}' where expected:\n${text}")
  endif()
  string(SUBSTRING "${rest}" ${at} -1 rest)
endforeach()
file(REMOVE_RECURSE "${tree}" "${marker}")
