#include "cstdmf/crash_report.h"
#include "cstdmf/internal/crash_internal.h"
#include "cstdmf/simple_thread.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace CriticalErrorHelper {
namespace {

using internal::Job;

// How long the crash path may go without progress before the thread that
// waits for it gives up on it. The fatal path waits up to 2 s for the
// logger's lock alone.
constexpr int watchdogLimitMs = 10000;
constexpr int watchdogStepMs = 100;

std::atomic<uint32_t> progress{0};

class CrashHelper {
public:
    bool start()
    {
        if (::pipe2(requests_, O_CLOEXEC) != 0)
            return false;
        if (::pipe2(completions_, O_CLOEXEC) != 0) {
            closeBoth(requests_);
            return false;
        }
        thread_.init("crashHelper", &CrashHelper::run, this);
        if (!thread_.started()) {
            closeBoth(requests_);
            closeBoth(completions_);
            return false;
        }
        processId_.store(::getpid());
        threadId_.store(thread_.id());
        return true;
    }

    ~CrashHelper()
    {
        // The helper sees the end of its requests and returns; the thread
        // object then joins it.
        if (requests_[1] >= 0)
            ::close(requests_[1]);
    }

    // Running here, not in a child forked from the process that started it:
    // a child shares the pipes but not the thread.
    bool running() const { return processId_.load() == ::getpid() && threadId_.load() != 0; }
    uint32_t threadId() const { return running() ? threadId_.load() : 0; }

    bool run(Job job, void* argument)
    {
        if (!running())
            return false;
        job_.store(job);
        argument_.store(argument);
        if (!writeByte(requests_[1]))
            return false;
        return awaitCompletion();
    }

private:
    static void run(void* self) { static_cast<CrashHelper*>(self)->serve(); }

    void serve()
    {
        char request;
        for (;;) {
            const ssize_t got = ::read(requests_[0], &request, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            job_.load()(argument_.load());
            writeByte(completions_[1]);
        }
        ::close(requests_[0]);
    }

    bool awaitCompletion()
    {
        uint32_t seen = progress.load();
        int quietMs = 0;
        while (quietMs < watchdogLimitMs) {
            pollfd done{completions_[0], POLLIN, 0};
            const int ready = ::poll(&done, 1, watchdogStepMs);
            if (ready > 0) {
                char completion;
                return ::read(completions_[0], &completion, 1) == 1;
            }
            if (ready < 0 && errno != EINTR)
                return false;
            const uint32_t now = progress.load();
            quietMs = now == seen ? quietMs + watchdogStepMs : 0;
            seen = now;
        }
        return false;
    }

    static bool writeByte(int fd)
    {
        const char byte = 1;
        ssize_t written;
        do {
            written = ::write(fd, &byte, 1);
        } while (written < 0 && errno == EINTR);
        return written == 1;
    }

    static void closeBoth(int (&fds)[2])
    {
        ::close(fds[0]);
        ::close(fds[1]);
        fds[0] = fds[1] = -1;
    }

    int requests_[2] = {-1, -1};
    int completions_[2] = {-1, -1};
    std::atomic<Job> job_{nullptr};
    std::atomic<void*> argument_{nullptr};
    std::atomic<pid_t> processId_{0};
    std::atomic<uint32_t> threadId_{0};
    SimpleThread thread_;
};

CrashHelper helper;

} // namespace

void reportProgress()
{
    progress.fetch_add(1, std::memory_order_relaxed);
}

namespace internal {

std::atomic<uint32_t>& crashProgress()
{
    return progress;
}

bool startCrashHelper()
{
    static const bool started = helper.start();
    return started;
}

bool onCrashHelper()
{
    const uint32_t id = helper.threadId();
    return id != 0 && id == SimpleThread::currentId();
}

uint32_t crashHelperThreadId()
{
    return helper.threadId();
}

bool runOnCrashHelper(Job job, void* argument)
{
    return helper.run(job, argument);
}

} // namespace internal
} // namespace CriticalErrorHelper
