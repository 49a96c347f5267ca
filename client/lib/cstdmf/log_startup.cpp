// Logging is set up before every other static initialiser, so registrations
// made during static initialisation may already log: the per-category
// settings first, then the "APP" logger with the start-up cache attached.

#include "cstdmf/log_settings.h"
#include "cstdmf/python_file_logger.h"

namespace {

struct LoggingStartUp {
    LoggingStartUp()
    {
        Logging::initLogSettings();
        PythonFileLogger::initCache(true);
    }
};

__attribute__((init_priority(101))) const LoggingStartUp loggingStartUp;

} // namespace
