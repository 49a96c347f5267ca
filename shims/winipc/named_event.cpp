#include "winipc/named_event.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "winerror/win_error.h"
#include "winipc/internal/object_file.h"
#include "winipc/runtime_root.h"

namespace WinIpc {

namespace {

// The owner's execute bit of the FIFO marks an auto-reset event, so that
// whoever opens it by name learns its mode.
constexpr unsigned kManualMode = 0600;
constexpr unsigned kAutoMode = 0700;
constexpr uint32_t kInfinite = 0xFFFFFFFF;

bool readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

} // namespace

NamedEvent::NamedEvent(int readFd, int writeFd, bool manualReset, std::string path)
    : readFd_(readFd), writeFd_(writeFd), manualReset_(manualReset), path_(std::move(path))
{
}

NamedEvent::~NamedEvent()
{
    if (path_.empty()) {
        ::close(readFd_);
        ::close(writeFd_);
    } else {
        internal::release(readFd_, path_);
    }
}

uint32_t NamedEvent::create(std::u16string_view name, bool manualReset, bool initiallySet,
                            std::unique_ptr<NamedEvent>& out)
{
    if (name.empty()) {
        int fds[2];
        if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
            return WinError::fromErrno(errno);
        }
        out.reset(new NamedEvent(fds[0], fds[1], manualReset, {}));
        return initiallySet ? out->set() : WinError::kSuccess;
    }
    std::string path;
    if (const uint32_t error = objectPath(name, ObjectKind::Event, true, path)) {
        return error;
    }
    int fd = -1;
    bool first = false;
    if (const uint32_t error =
            internal::acquire(path, internal::FileType::Fifo, true, manualReset ? kManualMode : kAutoMode, fd, first)) {
        return error;
    }
    struct stat st {};
    ::fstat(fd, &st);
    out.reset(new NamedEvent(fd, fd, (st.st_mode & S_IXUSR) == 0, path));
    if (first) {
        out->reset();
        if (initiallySet) {
            return out->set();
        }
    }
    return WinError::kSuccess;
}

uint32_t NamedEvent::open(std::u16string_view name, std::unique_ptr<NamedEvent>& out)
{
    if (name.empty()) {
        return WinError::kInvalidParameter;
    }
    std::string path;
    if (const uint32_t error = objectPath(name, ObjectKind::Event, false, path)) {
        return error;
    }
    int fd = -1;
    bool first = false;
    if (const uint32_t error = internal::acquire(path, internal::FileType::Fifo, false, 0, fd, first)) {
        return error == WinError::kPathNotFound ? WinError::kFileNotFound : error;
    }
    struct stat st {};
    ::fstat(fd, &st);
    out.reset(new NamedEvent(fd, fd, (st.st_mode & S_IXUSR) == 0, path));
    return WinError::kSuccess;
}

uint32_t NamedEvent::set()
{
    if (readable(readFd_)) {
        return WinError::kSuccess;
    }
    const char byte = 1;
    ssize_t n;
    do {
        n = ::write(writeFd_, &byte, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1 || errno == EAGAIN ? WinError::kSuccess : WinError::fromErrno(errno);
}

uint32_t NamedEvent::reset()
{
    char sink[64];
    while (::read(readFd_, sink, sizeof sink) > 0) {
    }
    return errno == EAGAIN ? WinError::kSuccess : WinError::fromErrno(errno);
}

bool NamedEvent::claim()
{
    if (manualReset_) {
        return readable(readFd_);
    }
    char byte;
    return ::read(readFd_, &byte, 1) == 1;
}

NamedEvent::WaitResult NamedEvent::wait(uint32_t timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int waitMs = -1;
        if (timeoutMs != kInfinite) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            waitMs = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        pollfd p{readFd_, POLLIN, 0};
        const int rc = ::poll(&p, 1, waitMs);
        if (rc < 0 && errno != EINTR) {
            return WaitResult::Failed;
        }
        if (rc > 0 && claim()) {
            return WaitResult::Signalled;
        }
        if (rc == 0 && waitMs == 0) {
            return WaitResult::Timeout;
        }
    }
}

} // namespace WinIpc
