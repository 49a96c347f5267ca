#include "kpz_api/messenger.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "kpz_api/flag.h"
#include "winerror/win_error.h"
#include "winipc/message_pipe.h"
#include "winipc/named_event.h"

namespace Ipc {

namespace {

HResult fromWinError(uint32_t error)
{
    switch (error) {
    case WinError::kOperationAborted:
        return kAbort;
    case WinError::kWaitTimeout:
        return kTimeout;
    default:
        return WinError::hresultFromWin32(error);
    }
}

} // namespace

Messenger::Messenger(std::u16string pipeName, WinSync::Clock& clock) : m_pipeName(std::move(pipeName)), m_clock(clock)
{
}

Messenger::~Messenger() = default;

HResult Messenger::connect(bool& pipeExists, bool& pipeBusy, bool& accessDenied)
{
    pipeExists = true;
    pipeBusy = false;
    accessDenied = false;
    m_pipe.reset();
    const uint32_t error = WinIpc::MessagePipe::connect(m_pipeName, m_pipe);
    switch (error) {
    case WinError::kSuccess:
        return kOk;
    case WinError::kFileNotFound:
        pipeExists = false;
        break;
    case WinError::kPipeBusy:
        pipeBusy = true;
        break;
    case WinError::kAccessDenied:
        accessDenied = true;
        break;
    default:
        break;
    }
    return WinError::hresultFromWin32(error);
}

HResult Messenger::waitForConnection(uint32_t timeoutMs, const std::function<bool(HResult&)>& shouldStop)
{
    if (m_pipe) {
        return kOk;
    }
    const uint32_t step = std::min<uint32_t>(timeoutMs, 200);
    uint64_t elapsed = 0;
    std::mutex mutex;
    std::condition_variable never;
    for (;;) {
        bool exists = false;
        bool busy = false;
        bool denied = false;
        const HResult result = connect(exists, busy, denied);
        if (result >= 0) {
            break;
        }
        if (exists && !busy) {
            return result;
        }
        HResult stopResult = kOk;
        if (shouldStop && shouldStop(stopResult)) {
            return stopResult;
        }
        std::unique_lock lock(mutex);
        m_clock.waitFor(never, lock, step, [] { return false; });
        elapsed += step;
        if (elapsed > timeoutMs) {
            break;
        }
    }
    return m_pipe ? kOk : kTimeout;
}

HResult Messenger::write(const void* data, uint32_t size, uint32_t& bytesWritten, uint32_t timeoutMs)
{
    bytesWritten = 0;
    if (!m_pipe) {
        return kNotConnected;
    }
    const uint32_t error = m_pipe->write(data, size, timeoutMs);
    if (error == WinError::kSuccess) {
        bytesWritten = size;
    }
    return fromWinError(error);
}

HResult Messenger::read(void* buffer, uint32_t size, uint32_t& bytesRead, uint32_t timeoutMs,
                        std::shared_ptr<Flag> cancelFlag)
{
    bytesRead = 0;
    if (!m_pipe) {
        return kNotConnected;
    }
    std::unique_ptr<WinIpc::NamedEvent> cancelEvent;
    if (cancelFlag) {
        const std::u16string name = cancelFlag->name();
        cancelFlag.reset();
        if (name.empty()) {
            return kInvalidArg;
        }
        if (const uint32_t error = WinIpc::NamedEvent::open(name, cancelEvent)) {
            return WinError::hresultFromWin32(error);
        }
    }
    return fromWinError(m_pipe->read(buffer, size, bytesRead, timeoutMs, cancelEvent.get()));
}

void Messenger::shutdown()
{
    if (m_pipe) {
        m_pipe->shutdown();
    }
}

} // namespace Ipc
