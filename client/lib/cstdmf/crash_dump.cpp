#include "cstdmf/crash_dump.h"

#include "cstdmf/crash_report.h"
#include "cstdmf/internal/crash_internal.h"
#include "dbghelp/minidump.h"

#include <fcntl.h>
#include <unistd.h>

namespace CriticalErrorHelper {
namespace {

struct DumpJob {
    const DumpRequest* request;
    bool written;
};

void runDumpJob(void* argument)
{
    auto& job = *static_cast<DumpJob*>(argument);
    job.written = writeMiniDump(*job.request);
}

} // namespace

bool writeMiniDump(const DumpRequest& request)
{
    if (request.path == nullptr)
        return false;
    const int fd = ::open(request.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;

    dbghelp::DumpException exception;
    if (request.exception != nullptr) {
        const OV::ExceptionRecord& record = *request.exception;
        exception.code = record.code;
        exception.signal = record.signal;
        exception.signalCode = record.signalCode;
        exception.parameterCount = record.numberParameters;
        exception.faultAddress = record.numberParameters >= 2 ? record.information[1] : 0;
        exception.instructionAddress = record.address;
        exception.parameters[0] = record.information[0];
        exception.parameters[1] = record.information[1];
    }
    dbghelp::DumpRequest dump;
    dump.type = request.dumpLevel == 2 ? dbghelp::DumpType::WithFullMemory : dbghelp::DumpType::Normal;
    dump.threadId = static_cast<pid_t>(request.threadId);
    dump.context = request.context;
    dump.exception = request.exception != nullptr ? &exception : nullptr;
    // The watchdog of a fault sees the dump's progress as the crash path's.
    dump.progress = &internal::crashProgress();

    const bool written = dbghelp::writeMiniDump(fd, dump);
    return ::close(fd) == 0 && written;
}

bool saveDumpFile(const char* path)
{
    const int32_t level = dumpLevel.load();
    if (level == 0)
        return false;
    makeFoldersFor(path);

    DumpRequest request;
    request.dumpLevel = level;
    request.path = path;
    ucontext_t here;
    const OV::ExceptionPointers* fault = exceptionPointers();
    if (fault != nullptr && fault->record != nullptr) {
        request.threadId = fault->record->threadId;
        request.context = fault->context;
        request.exception = fault->record;
    } else if (getcontext(&here) == 0) {
        request.threadId = static_cast<uint32_t>(::gettid());
        request.context = &here;
    }

    if (internal::crashHelperThreadId() == 0 || internal::onCrashHelper())
        return writeMiniDump(request);
    DumpJob job{&request, false};
    return internal::runOnCrashHelper(&runDumpJob, &job) && job.written;
}

} // namespace CriticalErrorHelper
