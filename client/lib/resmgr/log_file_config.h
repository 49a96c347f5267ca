#pragma once

// The log file's place and rotation from the engine configuration.

#include <string>

#include "cstdmf/python_file_logger.h"
#include "resmgr/data_section.h"

namespace PythonFileLogger {

// Reads section keys.section below `root`: name (default "python.log"),
// dirPath (default "profile"), the section's own value and "pathBase" (as
// PathedFilename), fileSizeInMb (default 5) and volumesCount (default 2).
// Without the section, logs a NOTICE and gives the default rotating
// profile/python.log beside the executable. The result always rotates.
FileConfig fileConfigFromDataSection(const DataSectionPtr& root, const ConfigKeys& keys);

// `name` beside the executable: rotating ("name.log", 2 volumes of 5 MiB) or
// a fresh time-stamped file per run.
FileConfig makeFileConfig(std::string name, bool rotating);

} // namespace PythonFileLogger
