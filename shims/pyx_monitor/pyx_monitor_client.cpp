#include "pyx_monitor/pyx_monitor_client.h"

namespace PyxMonitor {

const char* const kEntryPoints[kEntryPointCount] = {
    "GetApiVersion",
    "GetStatus",
    "InitLib_Dyn",
    "RaiseAssert",
    "RaiseAssertSync",
    "TerminateLib",
    "StopOutprocessHandlingAndShutdownMonitor_Dyn",
    "ReportException",
    "ReportTermination",
    "ReportSystemExceptionRecord",
    "RegisterOnEventEndCallback_Dyn",
    "RegisterOnEventBeginCallback_Dyn",
    "UnregisterCallback",
};

} // namespace PyxMonitor
