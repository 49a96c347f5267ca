#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kpz_api/command.h"
#include "kpz_api/targets.h"

namespace WinIpc {
class PipeServer;
class MessagePipe;
} // namespace WinIpc

// The game center as the tests script it: listens on "KPZ_IPC" in the
// runtime root, reads one message per connection and answers as told.
class FakeGameCenter {
public:
    struct Answer {
        enum class Kind { Message, Silence, Close };
        Kind kind = Kind::Close;
        std::vector<char> message; // for Kind::Message
        std::chrono::milliseconds delay{0};
    };
    using Script = std::function<Answer(const std::vector<char>& request)>;

    static Answer commands(const Ipc::CommandList& list, std::chrono::milliseconds delay = {});
    // The request's own commands sent back.
    static Answer echo(const std::vector<char>& request);
    static Answer raw(std::vector<char> message);
    // The request's commands executed against provider, as the game center
    // runs them, and sent back once each has completed (or after timeout).
    static Answer executed(const std::vector<char>& request, Ipc::Targets::ITargetProvider& provider,
                           std::chrono::milliseconds timeout = std::chrono::seconds(5));
    static Answer silence();
    static Answer close();

    // betweenBindAndListen runs once the socket exists, before it listens.
    explicit FakeGameCenter(Script script, const std::function<void()>& betweenBindAndListen = {});
    ~FakeGameCenter();

    // Serves until stop() or destruction.
    void stop();
    std::vector<std::vector<char>> requests() const;
    size_t connections() const { return m_connections; }

    // Sets the cancellation event of a command by name, as the game center
    // can; false when the event does not exist.
    static bool setCancelFlag(const std::u16string& commandId);

private:
    void acceptLoop();
    void serve(std::unique_ptr<WinIpc::MessagePipe> pipe);

    Script m_script;
    std::unique_ptr<WinIpc::PipeServer> m_server;
    std::atomic<bool> m_stopping{false};
    std::atomic<size_t> m_connections{0};
    mutable std::mutex m_mutex;
    std::vector<std::vector<char>> m_requests;
    std::vector<std::thread> m_servers;
    std::thread m_acceptor;
};
