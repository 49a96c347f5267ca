#include "cstdmf/thread_suspension.h"

#include "cstdmf/crash_report.h"
#include "cstdmf/error_message.h"
#include "cstdmf/internal/crash_internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace CriticalErrorHelper {
namespace {

constexpr long parkWaitLimitMs = 500;

std::atomic<bool> threadsSuspended{false};
std::atomic<int> parkedThreads{0};

// A real-time signal above the C library's own, which nothing else of ours
// uses; only ever sent once the handler is in place.
int parkSignal()
{
    return SIGRTMIN + 5;
}

void park(int)
{
    parkedThreads.fetch_add(1);
    sigset_t everything;
    sigfillset(&everything);
    for (;;)
        sigsuspend(&everything);
}

bool installParking()
{
    struct sigaction action {};
    action.sa_handler = &park;
    sigfillset(&action.sa_mask);
    return sigaction(parkSignal(), &action, nullptr) == 0;
}

void sleepMs(long ms)
{
    timespec delay{0, ms * 1000000};
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

// Calls `visit` with the id of every thread of the process.
template <typename Visit>
void forEachThread(Visit&& visit)
{
    const int directory = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0)
        return;
    alignas(8) char entries[4096];
    for (;;) {
        const long got = ::syscall(SYS_getdents64, directory, entries, sizeof(entries));
        if (got <= 0)
            break;
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            const char* name = entry->d_name;
            uint32_t id = 0;
            const auto [end, error] = std::from_chars(name, name + std::strlen(name), id);
            if (error == std::errc{} && *end == '\0')
                visit(id);
            at += entry->d_reclen;
        }
    }
    ::close(directory);
}

} // namespace

namespace internal {

void parkForever()
{
    sigset_t allButParking;
    sigfillset(&allButParking);
    sigdelset(&allButParking, parkSignal());
    for (;;)
        sigsuspend(&allButParking);
}

} // namespace internal

void suspendOtherThreads()
{
    if (threadsSuspended.exchange(true))
        return;
    if (const auto hook = ErrorMessageHelper::preSuspendHook.load())
        hook();
    if (!installParking())
        return;

    const uint32_t self = static_cast<uint32_t>(::gettid());
    const uint32_t helper = internal::crashHelperThreadId();
    const OV::ExceptionPointers* fault = exceptionPointers();
    const uint32_t faulting = fault != nullptr && fault->record != nullptr ? fault->record->threadId : 0;
    const pid_t process = ::getpid();
    int signalled = 0;
    forEachThread([&](uint32_t thread) {
        if (thread == self || thread == helper || thread == faulting)
            return;
        if (::syscall(SYS_tgkill, process, thread, parkSignal()) == 0)
            ++signalled;
    });
    for (long waited = 0; parkedThreads.load() < signalled && waited < parkWaitLimitMs; ++waited)
        sleepMs(1);
    reportProgress();
}

} // namespace CriticalErrorHelper
