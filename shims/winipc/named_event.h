#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace WinIpc {

// A Win32 event that other processes open by name (see README). Named events
// live while any process holds a handle; an empty name makes an unnamed
// event of this process.
class NamedEvent {
public:
    enum class WaitResult { Signalled, Timeout, Failed };

    // CreateEventW: creates the event, or opens it when it exists (its reset
    // mode and state are then its own). Gives a Windows error number.
    static uint32_t create(std::u16string_view name, bool manualReset, bool initiallySet,
                           std::unique_ptr<NamedEvent>& out);
    // OpenEventW: ERROR_FILE_NOT_FOUND when no process holds the event.
    static uint32_t open(std::u16string_view name, std::unique_ptr<NamedEvent>& out);

    ~NamedEvent();
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    uint32_t set();
    uint32_t reset();
    // kInfinite (0xFFFFFFFF) waits without a time-out; 0 only tests.
    WaitResult wait(uint32_t timeoutMs);

    // Readable while the event is set, for a poll together with other files.
    int pollFd() const { return readFd_; }
    // After pollFd() polled readable: whether the wait is satisfied (an
    // auto-reset event takes its signal; false when another waiter took it).
    bool claim();

private:
    NamedEvent(int readFd, int writeFd, bool manualReset, std::string path);

    int readFd_;
    int writeFd_;
    bool manualReset_;
    std::string path_;
};

} // namespace WinIpc
