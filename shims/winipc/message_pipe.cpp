#include "winipc/message_pipe.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "winerror/win_error.h"
#include "winipc/named_event.h"
#include "winipc/runtime_root.h"

namespace WinIpc {

namespace {

int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t deadlineFor(uint32_t timeoutMs)
{
    return timeoutMs == kInfinite ? -1 : nowMs() + timeoutMs;
}

int pollWait(int64_t deadlineMs)
{
    if (deadlineMs < 0) {
        return -1;
    }
    const int64_t left = deadlineMs - nowMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

uint32_t socketAddress(std::u16string_view name, bool makeFolders, sockaddr_un& address, std::string& path)
{
    if (const uint32_t error = objectPath(name, ObjectKind::Pipe, makeFolders, path)) {
        return error;
    }
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return WinError::kFilenameExcedRange;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return WinError::kSuccess;
}

} // namespace

uint32_t MessagePipe::connect(std::u16string_view name, std::unique_ptr<MessagePipe>& out)
{
    sockaddr_un address;
    std::string path;
    if (const uint32_t error = socketAddress(name, false, address, path)) {
        return error;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return WinError::fromErrno(errno);
    }
    auto pipe = std::make_unique<MessagePipe>(fd);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        switch (errno) {
        case ENOENT:
        case ECONNREFUSED:
            return WinError::kFileNotFound;
        case EAGAIN:
            return WinError::kPipeBusy;
        default:
            return WinError::fromErrno(errno);
        }
    }
    uint32_t uid = 0;
    if (const uint32_t error = pipe->peerUid(uid)) {
        return error;
    }
    if (uid != ::geteuid()) {
        return WinError::kAccessDenied;
    }
    out = std::move(pipe);
    return WinError::kSuccess;
}

MessagePipe::~MessagePipe()
{
    close();
}

void MessagePipe::close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void MessagePipe::shutdown()
{
    if (fd_ >= 0) {
        ::shutdown(fd_, SHUT_RDWR);
    }
}

uint32_t MessagePipe::peerUid(uint32_t& uid) const
{
    ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) {
        return WinError::fromErrno(errno);
    }
    uid = cred.uid;
    return WinError::kSuccess;
}

uint32_t MessagePipe::write(const void* data, uint32_t size, uint32_t timeoutMs)
{
    if (fd_ < 0 || broken_) {
        return WinError::kInvalidState;
    }
    if (size > kMaxMessage) {
        return WinError::kInvalidParameter;
    }
    const uint8_t header[4] = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                               static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)};
    const int64_t deadline = deadlineFor(timeoutMs);
    size_t sent = 0;
    const size_t total = sizeof header + size;
    while (sent < total) {
        iovec parts[2];
        int count = 0;
        if (sent < sizeof header) {
            parts[count++] = {const_cast<uint8_t*>(header) + sent, sizeof header - sent};
            parts[count++] = {const_cast<void*>(data), size};
        } else {
            parts[count++] = {static_cast<char*>(const_cast<void*>(data)) + (sent - sizeof header), total - sent};
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = count;
        const ssize_t n = ::sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            broken_ = true;
            return WinError::fromErrno(errno);
        }
        pollfd p{fd_, POLLOUT, 0};
        const int rc = ::poll(&p, 1, pollWait(deadline));
        if (rc == 0) {
            broken_ = true;
            return WinError::kWaitTimeout;
        }
    }
    return WinError::kSuccess;
}

uint32_t MessagePipe::readExact(char* out, size_t size, int64_t deadlineMs, NamedEvent* cancel)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::recv(fd_, out + got, size - got, MSG_DONTWAIT);
        if (n > 0) {
            got += static_cast<size_t>(n);
            continue;
        }
        if (n == 0) {
            return WinError::kBrokenPipe;
        }
        if (errno != EAGAIN && errno != EINTR) {
            return WinError::fromErrno(errno);
        }
        pollfd p[2] = {{fd_, POLLIN, 0}, {cancel ? cancel->pollFd() : -1, POLLIN, 0}};
        const int rc = ::poll(p, cancel ? 2 : 1, pollWait(deadlineMs));
        if (rc < 0 && errno != EINTR) {
            return WinError::fromErrno(errno);
        }
        if (rc == 0) {
            return WinError::kWaitTimeout;
        }
        if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR)) && (p[1].revents & POLLIN) && cancel->claim()) {
            return WinError::kOperationAborted;
        }
    }
    return WinError::kSuccess;
}

uint32_t MessagePipe::read(void* buffer, uint32_t size, uint32_t& bytesRead, uint32_t timeoutMs, NamedEvent* cancel)
{
    bytesRead = 0;
    if (fd_ < 0 || broken_) {
        return WinError::kInvalidState;
    }
    const int64_t deadline = deadlineFor(timeoutMs);
    if (rest_ == 0) {
        uint8_t header[4];
        if (const uint32_t error = readExact(reinterpret_cast<char*>(header), sizeof header, deadline, cancel)) {
            broken_ = error != WinError::kOperationAborted && error != WinError::kWaitTimeout;
            return error;
        }
        rest_ = header[0] | header[1] << 8 | header[2] << 16 | static_cast<uint32_t>(header[3]) << 24;
        if (rest_ > kMaxMessage) {
            close();
            return WinError::kBrokenPipe;
        }
    }
    const auto chunk = static_cast<uint32_t>(rest_ < size ? rest_ : size);
    if (const uint32_t error = readExact(static_cast<char*>(buffer), chunk, deadline, cancel)) {
        // Part of a message is gone: the connection cannot continue.
        broken_ = true;
        return error;
    }
    bytesRead = chunk;
    rest_ -= chunk;
    return rest_ == 0 ? WinError::kSuccess : WinError::kMoreData;
}

uint32_t PipeServer::listen(std::u16string_view name, int backlog, std::unique_ptr<PipeServer>& out,
                            const std::function<void()>& betweenBindAndListen)
{
    sockaddr_un address;
    std::string path;
    if (const uint32_t error = socketAddress(name, true, address, path)) {
        return error;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return WinError::fromErrno(errno);
    }
    std::unique_ptr<PipeServer> server(new PipeServer(fd, path));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EADDRINUSE) {
            return WinError::fromErrno(errno);
        }
        // A socket left by a server that died answers nothing: replace it.
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool alive =
            ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 || errno != ECONNREFUSED;
        ::close(probe);
        if (alive) {
            server->path_.clear(); // not ours to remove
            return WinError::kPipeBusy;
        }
        ::unlink(path.c_str());
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            return WinError::fromErrno(errno);
        }
    }
    if (betweenBindAndListen) {
        betweenBindAndListen();
    }
    if (::listen(fd, backlog) != 0) {
        return WinError::fromErrno(errno);
    }
    out = std::move(server);
    return WinError::kSuccess;
}

PipeServer::~PipeServer()
{
    ::close(fd_);
    if (!path_.empty()) {
        ::unlink(path_.c_str());
    }
}

uint32_t PipeServer::accept(std::unique_ptr<MessagePipe>& out, uint32_t timeoutMs)
{
    pollfd p{fd_, POLLIN, 0};
    const int rc = ::poll(&p, 1, timeoutMs == kInfinite ? -1 : static_cast<int>(timeoutMs));
    if (rc == 0) {
        return WinError::kWaitTimeout;
    }
    const int client = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) {
        return WinError::fromErrno(errno);
    }
    out = std::make_unique<MessagePipe>(client);
    return WinError::kSuccess;
}

} // namespace WinIpc
