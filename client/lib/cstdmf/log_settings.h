#pragma once

// Per-category minimum levels that the file sinks consult, and the lists of
// hooks that the crash-report side registers during static initialisation.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cstdmf/log_record.h"

namespace Logging {

// Takes the crash report text.
class CriticalMessageCallback {
public:
    virtual ~CriticalMessageCallback() = default;
    virtual void handleCritical(const char* report) = 0;
};

// Run by the crash-report client before it builds a report.
class CrashReportHook {
public:
    virtual ~CrashReportHook() = default;
    virtual void run() = 0;
};

struct LogSettings {
    bool configured = false;
    int32_t defaultLevel = 0;
    std::map<std::string, int32_t, std::less<>> categoryLevels;
    bool logEverything = false;
    std::vector<CriticalMessageCallback*> criticalCallbacks;
    std::vector<CrashReportHook*> crashReportHooks;
};

// (Re)creates the settings, empty; runs first during static initialisation.
void initLogSettings();
// Throws std::bad_optional_access before initLogSettings has run.
LogSettings& logSettings();
// The program's table: "Script", "Print", ... at INFO, "Vivox" at TRACE,
// every other category at NOTICE.
void registerCategories();
// An empty name changes nothing.
void setCategoryLevel(const std::string& category, Level level);
// Whether a record at `level` of `category` (null or empty: none) passes.
bool shouldLogCategory(Level level, const char* category);

} // namespace Logging
