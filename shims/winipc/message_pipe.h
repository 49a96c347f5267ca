#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace WinIpc {

class NamedEvent;

// The largest message a pipe accepts; a longer length prefix ends the
// connection.
inline constexpr uint32_t kMaxMessage = 64u << 20;
inline constexpr uint32_t kInfinite = 0xFFFFFFFF;

// One end of a message-mode pipe connection (see README). Used by one thread
// at a time. Results are Windows error numbers.
class MessagePipe {
public:
    // Opens the pipe called name: ERROR_FILE_NOT_FOUND when no server listens,
    // ERROR_PIPE_BUSY when its backlog is full, ERROR_ACCESS_DENIED when the
    // server runs as another user.
    static uint32_t connect(std::u16string_view name, std::unique_ptr<MessagePipe>& out);

    explicit MessagePipe(int fd) : fd_(fd) {}
    ~MessagePipe();
    MessagePipe(const MessagePipe&) = delete;
    MessagePipe& operator=(const MessagePipe&) = delete;

    // Writes one message; ERROR_WAIT_TIMEOUT (258) when it does not leave in
    // time, after which the connection is unusable.
    uint32_t write(const void* data, uint32_t size, uint32_t timeoutMs);

    // Reads one message, or the rest of one that did not fit: ERROR_MORE_DATA
    // when the buffer is too small (the rest stays for the next read),
    // ERROR_BROKEN_PIPE when the peer closed, ERROR_OPERATION_ABORTED when
    // cancel is set while waiting (data already there wins), ERROR_WAIT_TIMEOUT.
    uint32_t read(void* buffer, uint32_t size, uint32_t& bytesRead, uint32_t timeoutMs, NamedEvent* cancel = nullptr);

    // The user id of the peer process.
    uint32_t peerUid(uint32_t& uid) const;

    void close();
    // Ends both directions; safe from another thread while one waits on the
    // pipe, which then sees the connection closed.
    void shutdown();

private:
    uint32_t readExact(char* out, size_t size, int64_t deadlineMs, NamedEvent* cancel);

    int fd_;
    uint64_t rest_ = 0;
    bool broken_ = false;
};

// The server side of a pipe: a listening socket under the runtime root.
class PipeServer {
public:
    // Listens on the pipe called name. betweenBindAndListen, when set, runs
    // after the socket exists and before it listens (the listening process's
    // identity is the one clients see).
    static uint32_t listen(std::u16string_view name, int backlog, std::unique_ptr<PipeServer>& out,
                           const std::function<void()>& betweenBindAndListen = {});

    ~PipeServer();
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;

    // Waits for the next connection; ERROR_WAIT_TIMEOUT when none came.
    uint32_t accept(std::unique_ptr<MessagePipe>& out, uint32_t timeoutMs);

    const std::string& path() const { return path_; }

private:
    PipeServer(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

    int fd_;
    std::string path_;
};

} // namespace WinIpc
