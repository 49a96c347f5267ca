#include "cstdmf/crash_handler.h"
#include "cstdmf/internal/standard_error.h"

#include "cstdmf/crash_report.h"
#include "cstdmf/critical_error_helper.h"
#include "cstdmf/error_message.h"
#include "cstdmf/internal/crash_internal.h"
#include "cstdmf/ov_snprintf.h"
#include "cstdmf/stack_trace.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int faultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP};

// Room for the fault handler's symbol lookups, also under the sanitizers.
constexpr size_t alternateStackSize = 256 * 1024;

std::atomic<uint32_t> faultingThread{0};

// The fault's text and everything it is built from live here, not on the
// (alternate) stack.
OV::ExceptionRecord faultRecord;
OV::ExceptionPointers faultPointers;
uintptr_t faultFrames[StackTrace::maxFrames];
char faultTrace[4096];
char accessDescription[1024];
char fatalText[32768];
char lastResortReport[CriticalErrorHelper::reportSize];

using OVUtil::Internal::writeToStandardError;

// The crash path itself faulted: end the process with the fault, leaving
// nothing more to chance.
[[noreturn]] void dieOfFault(int signal)
{
    writeToStandardError("Fault while handling a crash; the process ends.\n");
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    ::_exit(-1);
}

// When the helper cannot finish the fatal path: the crash file and the last
// words from what the faulting thread has, then the end.
[[noreturn]] void lastResort(const char* text)
{
    ZU::StringBuilder report(lastResortReport, sizeof(lastResortReport));
    CriticalErrorHelper::writeReportHeader(report);
    report.appendf("%s", text);
    CriticalErrorHelper::systemInfo(report);
    if (CriticalErrorHelper::saveCrashInfoEnabled.load())
        CriticalErrorHelper::internal::writeCrashFile(lastResortReport);
    writeToStandardError(lastResortReport);
    CriticalErrorHelper::writeDebugLog("Critical Error, aborting test.");
    CriticalErrorHelper::writeDebugLog(lastResortReport);
    std::abort();
}

struct FatalError {
    const ErrorMessageHelper* site;
    const char* text;
};
FatalError pendingFatalError;

void raiseFatalError(void* argument)
{
    const auto& error = *static_cast<const FatalError*>(argument);
    ErrorMessageHelper::criticalMessage(*error.site, error.text);
}

void onFault(int signal, siginfo_t* info, void* context)
{
    const auto self = static_cast<uint32_t>(::gettid());
    if (CriticalErrorHelper::internal::onCrashHelper() || CriticalErrorHelper::internal::fatalPathThread.load() == self)
        dieOfFault(signal);
    uint32_t first = 0;
    if (!faultingThread.compare_exchange_strong(first, self)) {
        if (first == self)
            dieOfFault(signal);
        CriticalErrorHelper::internal::parkForever();
    }
    // A fatal error raised before this fault ends the process on its thread.
    if (ErrorMessageHelper::criticalErrorCount() != 0)
        CriticalErrorHelper::internal::parkForever();

    auto* uc = static_cast<ucontext_t*>(context);
    faultRecord = OV::exceptionFromSignal(signal, *info, *uc);
    faultPointers = {&faultRecord, uc};
    topLevelExceptionFilter(&faultPointers);
}

std::atomic<OV::TopLevelFilter> filterInForce{&OV::engineExceptionFilter};

void releaseAlternateStack(void* stack)
{
    stack_t disable{};
    disable.ss_flags = SS_DISABLE;
    ::sigaltstack(&disable, nullptr);
    ::munmap(stack, alternateStackSize);
}

} // namespace

namespace OV {

void prepareThreadForCrashes()
{
    struct AlternateStack {
        void* memory = nullptr;
        ~AlternateStack()
        {
            if (memory != nullptr)
                releaseAlternateStack(memory);
        }
    };
    thread_local AlternateStack stack;
    if (stack.memory != nullptr)
        return;
    void* memory = ::mmap(nullptr, alternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t alternate{};
    alternate.ss_sp = memory;
    alternate.ss_size = alternateStackSize;
    if (::sigaltstack(&alternate, nullptr) != 0) {
        ::munmap(memory, alternateStackSize);
        return;
    }
    stack.memory = memory;
}

bool installCrashHandler()
{
    static const bool installed = [] {
        StackTrace::init();
        CriticalErrorHelper::internal::startCrashHelper();
        prepareThreadForCrashes();
        struct sigaction action {};
        action.sa_sigaction = &onFault;
        // No deferral: a fault inside the handler must reach it, not hang.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        bool all = true;
        for (const int signal : faultSignals)
            all = ::sigaction(signal, &action, nullptr) == 0 && all;
        return all;
    }();
    return installed;
}

int32_t engineExceptionFilter(ExceptionPointers* pointers)
{
    ExceptionFilter(pointers->record->code, pointers);
}

TopLevelFilter setTopLevelExceptionFilter(TopLevelFilter filter)
{
    return filterInForce.exchange(filter ? filter : &engineExceptionFilter);
}

void raiseSoftwareException(uint32_t code, int signal, void* context)
{
    const auto self = static_cast<uint32_t>(::gettid());
    // A fatal error in progress (its own end may abort): let it finish.
    if (ErrorMessageHelper::criticalErrorCount() != 0 || CriticalErrorHelper::internal::onCrashHelper() ||
        CriticalErrorHelper::internal::fatalPathThread.load() == self)
        return;
    uint32_t first = 0;
    if (!faultingThread.compare_exchange_strong(first, self)) {
        if (first == self)
            return;
        CriticalErrorHelper::internal::parkForever();
    }
    auto* uc = static_cast<ucontext_t*>(context);
    faultRecord = {};
    faultRecord.code = code;
    faultRecord.address = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    faultRecord.signal = signal;
    faultRecord.threadId = self;
    faultPointers = {&faultRecord, uc};
    topLevelExceptionFilter(&faultPointers);
}

} // namespace OV

void topLevelExceptionFilter(OV::ExceptionPointers* pointers)
{
    filterInForce.load()(pointers);
    ExceptionFilter(pointers->record->code, pointers);
}

void ExceptionFilter(uint32_t code, OV::ExceptionPointers* pointers)
{
    const OV::ExceptionRecord& record = *pointers->record;
    accessDescription[0] = '\0';
    if (code == OV::exceptionAccessViolation && record.numberParameters >= 2)
        ov_snprintf(accessDescription, ovTruncate, "%s @ 0x%08llX", accessOperationName(record.information[0]),
                    static_cast<unsigned long long>(record.information[1]));
    CriticalErrorHelper::setExceptionPointers(pointers);

    const size_t frameCount = StackTrace::capture(faultFrames, record.threadId, pointers->context);
    CriticalErrorHelper::setFaultFrames(faultFrames, frameCount);
    std::memset(faultTrace, 0, sizeof(faultTrace));
    ZU::StringBuilder trace(faultTrace, sizeof(faultTrace));
    StackTrace::formatTrace(faultFrames, frameCount, record.threadId, trace);

    ZU::StringBuilder(fatalText, sizeof(fatalText))
        .appendf(
            "The Orvane Client has encountered an unhandled exception and must close (%s : 0x%08lX @ "
            "0x%016llX) (%s)\n%s",
            exceptionName(code), static_cast<unsigned long>(code), static_cast<unsigned long long>(record.address),
            accessDescription, faultTrace);

    static constexpr ErrorMessageHelper site{"CRITICAL_MSG", "ExceptionFilter", __FILE__, __LINE__};
    pendingFatalError = {&site, fatalText};
    // Returns only when the helper is missing or stuck.
    CriticalErrorHelper::internal::runOnCrashHelper(&raiseFatalError, &pendingFatalError);
    lastResort(fatalText);
}
