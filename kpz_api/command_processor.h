#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "kpz_api/command.h"
#include "kpz_api/hresult.h"
#include "winsync/perf_clock.h"

namespace Ipc {

class Flag;
class Messenger;
class Protocol;

// Sends commands to the game center, each over a connection of its own, and
// hands back the reply: synchronously on the caller's thread, or on a worker
// thread per command that reports through a callback. Commands in flight can
// be cancelled by identifier; destroying the processor stops and joins its
// workers without calling their callbacks.
class CommandProcessor {
public:
    using ResultCallback = std::function<void(std::unique_ptr<Command>, HResult)>;

    // The clock times the waits for a busy pipe.
    explicit CommandProcessor(std::u16string pipeName, WinSync::Clock& clock = WinSync::Clock::system());
    ~CommandProcessor();
    CommandProcessor(const CommandProcessor&) = delete;
    CommandProcessor& operator=(const CommandProcessor&) = delete;

    std::unique_ptr<Command> send(std::unique_ptr<Command> command, HResult& result);
    // The command must have been through Command::prepareCancelFlag; if not,
    // onResult gets E_INVALIDARG here, on the caller's thread.
    void sendAsync(std::unique_ptr<Command> command, ResultCallback onResult);
    HResult cancel(const std::u16string& commandId);

    static constexpr uint32_t kConnectTimeoutMs = 60000;
    static constexpr uint32_t kWriteTimeoutMs = 1000;
    static constexpr uint32_t kReplyBufferSize = 1 << 20;

private:
    enum class PendingState { Active, CancelRequested, Abandoned };
    struct PendingCommand {
        std::shared_ptr<Messenger> messenger;
        std::shared_ptr<Protocol> protocol;
        std::unique_ptr<Command> command;
        std::shared_ptr<std::thread> worker;
        std::shared_ptr<Flag> cancelFlag;
        PendingState state = PendingState::Active;
    };
    using Reply = std::pair<std::unique_ptr<Command>, HResult>;

    HResult dispatch(std::unique_ptr<Command> command, bool synchronous, ResultCallback onResult, Reply* reply);
    void runWorker(std::unique_ptr<Command> command, ResultCallback onResult);
    Reply transact(std::unique_ptr<Command> command);
    HResult transmit(std::unique_ptr<Command> command);
    Reply awaitReply(const std::u16string& id);
    void remove(const std::u16string& id);

    std::u16string m_pipeName;
    WinSync::Clock& m_clock;
    std::mutex m_mutex;
    std::map<std::u16string, PendingCommand> m_pending;
};

} // namespace Ipc
