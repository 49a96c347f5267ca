# Runs the client once on the sample resource tree and checks that its log file
# holds the banner, that the log was configured from the engine configuration
# the tree's resources.xml names, and that the start-up road ran in its order:
# the platform, the device, the personality's entry points in the start-up
# job, its frames until it quits, and the shutdown. With SAMPLE_DIR the
# client starts in that directory without --res and mounts what its
# paths.xml names.
get_filename_component(exe_dir "${SEACLIENT}" DIRECTORY)
set(log "${exe_dir}/profile/python.log")
file(REMOVE_RECURSE "${exe_dir}/profile")
if(DEFINED SAMPLE_DIR)
  execute_process(COMMAND "${SEACLIENT}" WORKING_DIRECTORY "${SAMPLE_DIR}" RESULT_VARIABLE result
                  ERROR_VARIABLE errors)
else()
  execute_process(COMMAND "${SEACLIENT}" --res "${SAMPLE_RES}" RESULT_VARIABLE result ERROR_VARIABLE errors)
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "seaclient exited with ${result}:\n${errors}")
endif()
# A good start reports no failure.
string(FIND "${errors}" "seaclient: " at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "a good start reported a failure:\n${errors}")
endif()
file(READ "${log}" text)
# Each line after the one before it.
set(rest "${text}")
foreach(expected
    "/============================================================================================================\\"
    "seaclient "
    " starting on "
    "Preinit PlatformType::BUILD"
    "Using graphics API: Null render device"
    "Game is running on "
    "DeviceApp: device creation with Null render device SUCCEEDED"
    "Changing FPS Limit to 0."
    "INFO: [Script] [Personality] onInit(False): component client"
    "INFO: [Script] [Personality] init(DataSection, DataSection, DataSection, None): online False"
    "INFO: [Script] [Personality] start"
    "INFO: [Script] [Personality] sample shell range 174.4"
    "Script initialized = true"
    "INFO: [Script] [Personality] frame 1"
    "INFO: [Script] [Personality] frame 5"
    "Quitting app"
    "INFO: [Script] [Personality] fini after 5 frames"
    "INFO: [Script] [Personality] onFini after a started run"
    "\\============================================================================================================/")
  string(FIND "${rest}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "python.log lacks '${expected}' where expected:\n${text}")
  endif()
  string(SUBSTRING "${rest}" ${at} -1 rest)
endforeach()
# The personality quits after the frames its settings name, once.
string(FIND "${text}" "[Personality] frame 6" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "python.log holds a frame after the quit:\n${text}")
endif()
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
