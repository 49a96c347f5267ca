#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kpz_api/hresult.h"
#include "winsync/perf_clock.h"

namespace WinIpc {
class MessagePipe;
}

namespace Ipc {

class Flag;

// One client connection to the game center's message pipe: one request
// written, one reply read. Used by one thread at a time.
class Messenger {
public:
    // The clock times the waits for a busy pipe.
    explicit Messenger(std::u16string pipeName, WinSync::Clock& clock = WinSync::Clock::system());
    ~Messenger();

    // One attempt to open the pipe.
    HResult connect(bool& pipeExists, bool& pipeBusy, bool& accessDenied);
    // Attempts 200 ms apart (or timeoutMs when shorter) while the pipe is
    // missing or busy, until connected or timeoutMs passed; shouldStop (may be
    // empty) is asked after each failed attempt and ends the wait with the
    // result it wrote.
    HResult waitForConnection(uint32_t timeoutMs, const std::function<bool(HResult&)>& shouldStop);
    HResult write(const void* data, uint32_t size, uint32_t& bytesWritten, uint32_t timeoutMs);
    // Reads one message. With cancelFlag, its event (opened by name) being set
    // ends the wait with E_ABORT.
    HResult read(void* buffer, uint32_t size, uint32_t& bytesRead, uint32_t timeoutMs,
                 std::shared_ptr<Flag> cancelFlag);
    // Ends the connection from another thread; a read waiting on it returns.
    void shutdown();

private:
    std::u16string m_pipeName;
    WinSync::Clock& m_clock;
    std::unique_ptr<WinIpc::MessagePipe> m_pipe;
};

} // namespace Ipc
