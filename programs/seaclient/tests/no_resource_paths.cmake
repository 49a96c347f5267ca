# Runs the client where neither the command line nor a paths.xml names a
# resource path: start-up must end with the fatal error naming the
# executable's directory.
get_filename_component(exe_dir "${SEACLIENT}" DIRECTORY)
set(empty "${WORK_DIR}/no_resource_paths")
file(REMOVE_RECURSE "${empty}")
file(MAKE_DIRECTORY "${empty}")
execute_process(COMMAND "${SEACLIENT}" WORKING_DIRECTORY "${empty}"
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(result EQUAL 0)
  message(FATAL_ERROR "seaclient started without resource paths")
endif()
string(FIND "${errors}" "No resource paths are loaded from command line or paths.xml\n${exe_dir}/" at)
if(at EQUAL -1)
  message(FATAL_ERROR "seaclient did not name the missing paths:\n${errors}")
endif()
