#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>

#include "cstdmf/crash_dump.h"
#include "cstdmf/crash_report.h"
#include "cstdmf/critical_error_helper.h"
#include "cstdmf/error_message.h"
#include "cstdmf/internal/crash_internal.h"
#include "cstdmf/internal/standard_error.h"
#include "cstdmf/log_settings.h"
#include "cstdmf/thread_suspension.h"
#include "cstdmf/unattended.h"

namespace CriticalErrorHelper {
namespace {

// Static: the report must not depend on the allocator, nor on much stack.
char report[reportSize];
char dumpPath[pathSize];

using OVUtil::Internal::writeToStandardError;

void runCriticalCallbacks(const char* text)
{
    try {
        for (Logging::CriticalMessageCallback* callback : Logging::logSettings().criticalCallbacks)
            callback->handleCritical(text);
    } catch (const std::exception&) {
        // No settings yet, or a callback failed: the report goes on.
    }
}

} // namespace

std::atomic<uint32_t> internal::fatalPathThread{0};

void defaultCriticalHandler(const ErrorMessageHelper&, const char* text)
{
    internal::fatalPathThread.store(static_cast<uint32_t>(::gettid()));
    // Before other threads stop: one of them could hold the time-zone lock.
    refreshLocalTimeZone();
    ZU::StringBuilder builder(report, sizeof(report));
    writeReportHeader(builder);
    builder.appendf("%s", text);

    suspendOtherThreads();
    runCriticalCallbacks(report);
    systemInfo(builder);
    if (saveCrashInfoEnabled.load())
        saveCrashInfo(report);
    reportProgress();

    if (crashFilePath(".dmp", dumpPath, sizeof(dumpPath)) && saveDumpFile(dumpPath))
        builder.appendf("Crash dump saved to %s\n", dumpPath);

    if (!OV::isUnattendedMachine()) {
        builder.appendf("\n\nThe application must exit.\n");
        // No dialogs on this platform: the notice goes to standard error.
        writeToStandardError("Critical Error Occurred\n");
        writeToStandardError(report);
        // Static destructors would meet the stopped threads' locks.
        ::_exit(criticalExitCode);
    }
    writeDebugLog("Critical Error, aborting test.");
    writeDebugLog(report);
    std::abort();
}

} // namespace CriticalErrorHelper
