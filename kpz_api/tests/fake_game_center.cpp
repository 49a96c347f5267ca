#include "fake_game_center.h"

#include <condition_variable>
#include <stdexcept>

#include "kpz_api/protocol.h"
#include "winerror/win_error.h"
#include "winipc/message_pipe.h"
#include "winipc/named_event.h"

namespace {
constexpr uint32_t kPollMs = 20;
}

FakeGameCenter::Answer FakeGameCenter::commands(const Ipc::CommandList& list, std::chrono::milliseconds delay)
{
    return {Answer::Kind::Message, Ipc::createProtocol()->encode(list), delay};
}

FakeGameCenter::Answer FakeGameCenter::echo(const std::vector<char>& request)
{
    return commands(Ipc::createProtocol()->decode(request));
}

FakeGameCenter::Answer FakeGameCenter::executed(const std::vector<char>& request,
                                                Ipc::Targets::ITargetProvider& provider,
                                                std::chrono::milliseconds timeout)
{
    Ipc::CommandList list = Ipc::createProtocol()->decode(request);
    std::mutex mutex;
    std::condition_variable done;
    size_t completed = 0;
    for (auto& command : list) {
        command->setOnExecuted([&] {
            std::lock_guard lock(mutex);
            ++completed;
            done.notify_all();
        });
        command->execute(provider);
    }
    std::unique_lock lock(mutex);
    done.wait_for(lock, timeout, [&] { return completed == list.size(); });
    for (auto& command : list) {
        command->setOnExecuted({});
    }
    return commands(list);
}

FakeGameCenter::Answer FakeGameCenter::raw(std::vector<char> message)
{
    return {Answer::Kind::Message, std::move(message), {}};
}

FakeGameCenter::Answer FakeGameCenter::silence()
{
    return {Answer::Kind::Silence, {}, {}};
}

FakeGameCenter::Answer FakeGameCenter::close()
{
    return {Answer::Kind::Close, {}, {}};
}

FakeGameCenter::FakeGameCenter(Script script, const std::function<void()>& betweenBindAndListen)
    : m_script(std::move(script))
{
    if (const uint32_t error = WinIpc::PipeServer::listen(u"KPZ_IPC", 16, m_server, betweenBindAndListen)) {
        throw std::runtime_error("fake game center cannot listen: " + std::to_string(error));
    }
    m_acceptor = std::thread(&FakeGameCenter::acceptLoop, this);
}

FakeGameCenter::~FakeGameCenter()
{
    stop();
}

void FakeGameCenter::stop()
{
    if (m_stopping.exchange(true)) {
        return;
    }
    m_acceptor.join();
    for (auto& server : m_servers) {
        server.join();
    }
    m_server.reset();
}

std::vector<std::vector<char>> FakeGameCenter::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void FakeGameCenter::acceptLoop()
{
    while (!m_stopping) {
        std::unique_ptr<WinIpc::MessagePipe> pipe;
        if (m_server->accept(pipe, kPollMs) == WinError::kSuccess) {
            ++m_connections;
            m_servers.emplace_back(&FakeGameCenter::serve, this, std::move(pipe));
        }
    }
}

void FakeGameCenter::serve(std::unique_ptr<WinIpc::MessagePipe> pipe)
{
    std::vector<char> request;
    std::vector<char> chunk(1 << 16);
    for (;;) {
        if (m_stopping) {
            return;
        }
        uint32_t got = 0;
        const uint32_t error = pipe->read(chunk.data(), static_cast<uint32_t>(chunk.size()), got, kPollMs);
        request.insert(request.end(), chunk.begin(), chunk.begin() + got);
        if (error == WinError::kSuccess) {
            break;
        }
        if (error != WinError::kMoreData && error != WinError::kWaitTimeout) {
            return; // the client went away
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }
    const Answer answer = m_script(request);
    const auto until = std::chrono::steady_clock::now() + answer.delay;
    while (!m_stopping && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    switch (answer.kind) {
    case Answer::Kind::Message:
        pipe->write(answer.message.data(), static_cast<uint32_t>(answer.message.size()), 5000);
        // Hold the connection until the client has read and closed it.
        for (uint32_t got = 0; !m_stopping;) {
            char sink[16];
            const uint32_t error = pipe->read(sink, sizeof sink, got, kPollMs);
            if (error != WinError::kWaitTimeout && error != WinError::kMoreData) {
                break;
            }
        }
        break;
    case Answer::Kind::Silence:
        while (!m_stopping) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        }
        break;
    case Answer::Kind::Close:
        break;
    }
}

bool FakeGameCenter::setCancelFlag(const std::u16string& commandId)
{
    std::unique_ptr<WinIpc::NamedEvent> event;
    return WinIpc::NamedEvent::open(u"CommandCancelled" + commandId, event) == WinError::kSuccess &&
           event->set() == WinError::kSuccess;
}
