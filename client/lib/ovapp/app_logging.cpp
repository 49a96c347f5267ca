#include "ovapp/app_logging.h"

#include "cstdmf/log_settings.h"
#include "cstdmf/python_file_logger.h"
#include "cstdmf/unattended.h"
#include "resmgr/log_file_config.h"

namespace OV {

std::string startAppLogging(const DataSectionPtr& config)
{
    isUnattendedMachine();
    Logging::registerCategories();
    // Asset messages on: every category reaches the log file, the records
    // cached since the start included.
    if (config && config->readBool("debug/enableLoggingAssetMsg", false)) {
        Logging::logSettings().logEverything = true;
    }
    const PythonFileLogger::FileConfig fileConfig =
        PythonFileLogger::fileConfigFromDataSection(config, PythonFileLogger::ConfigKeys{});
    PythonFileLogger::initCache(false);
    PythonFileLogger::cache()->attachFile(fileConfig);
    return fileConfig.fileName;
}

} // namespace OV
