#include "resmgr/log_file_config.h"

#include "cstdmf/log.h"
#include "resmgr/pathed_filename.h"

namespace PythonFileLogger {
namespace {

int32_t readInt(const DataSectionPtr& section, const std::string& key, int32_t defaultValue)
{
    const DataSectionPtr child = section->openSection(key);
    return child ? child->asInt(defaultValue) : defaultValue;
}

} // namespace

FileConfig fileConfigFromDataSection(const DataSectionPtr& root, const ConfigKeys& keys)
{
    const DataSectionPtr section = root ? root->openSection(keys.section) : nullptr;
    if (!section) {
        OV_LOG(Logging::Level::Notice, nullptr, "No section {} in provided config, use default python.log\n",
               keys.section);
        return makeFileConfig("profile/python", true);
    }
    const std::string name = section->readString(keys.name, makeLogFileName("python", false));
    const std::string dirPath = section->readString(keys.dirPath, "profile");
    const PathedFilename pathed(section, dirPath + "/" + name);
    const int32_t maxSizeMb = readInt(section, keys.fileSizeInMb, 5);
    const int32_t maxFiles = readInt(section, keys.volumesCount, 2);
    return {Rotation{maxFiles, maxSizeMb}, pathed.resolveName()};
}

FileConfig makeFileConfig(std::string name, bool rotating)
{
    FileConfig config;
    if (rotating) {
        config.rotation = Rotation{2, 5};
    }
    const PathedFilename pathed(makeLogFileName(std::move(name), !rotating), PathedFilename::EXE_PATH);
    config.fileName = pathed.resolveName();
    return config;
}

} // namespace PythonFileLogger
