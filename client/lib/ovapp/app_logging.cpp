#include "ovapp/app_logging.h"

#include "cstdmf/log_settings.h"
#include "cstdmf/python_file_logger.h"
#include "cstdmf/unattended.h"
#include "resmgr/log_file_config.h"

namespace OV {

void startAppLogging(const DataSectionPtr& config)
{
    isUnattendedMachine();
    Logging::registerCategories();
    const PythonFileLogger::FileConfig fileConfig =
        PythonFileLogger::fileConfigFromDataSection(config, PythonFileLogger::ConfigKeys{});
    PythonFileLogger::initCache(false);
    PythonFileLogger::cache()->attachFile(fileConfig);
}

} // namespace OV
