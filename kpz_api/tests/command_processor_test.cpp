#include "kpz_api/command_processor.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "archive_bytes.h"
#include "child_process.h"
#include "fake_game_center.h"
#include "kpz_api/commands/cmd_game_installation.h"
#include "kpz_api/commands/cmd_verify_docs_login.h"
#include "kpz_api/kpz_api.h"
#include "kpz_api/protocol.h"
#include "probe_command.h"
#include "runtime_dir.h"
#include "winipc/message_pipe.h"

namespace Ipc {
namespace {

using namespace std::chrono_literals;
using Answer = FakeGameCenter::Answer;

class CommandProcessorTest : public RuntimeDirTest {
protected:
    std::unique_ptr<Command> sendVerifyLogin(HResult& result)
    {
        return m_processor->send(std::make_unique<Commands::VerifyLogin>(u"G", 1), result);
    }
    std::unique_ptr<ProbeCommand> preparedProbe(int32_t value)
    {
        auto probe = std::make_unique<ProbeCommand>(value);
        probe->prepareCancelFlag();
        return probe;
    }

    std::unique_ptr<CommandProcessor> m_processor = std::make_unique<CommandProcessor>(u"KPZ_IPC");
};

// Waits for an asynchronous result.
struct ResultBox {
    std::promise<std::pair<std::unique_ptr<Command>, HResult>> promise;
    std::thread::id thread;
    CommandProcessor::ResultCallback callback()
    {
        return [this](std::unique_ptr<Command> reply, HResult result) {
            thread = std::this_thread::get_id();
            promise.set_value({std::move(reply), result});
        };
    }
};

TEST_F(CommandProcessorTest, ReplyComesBackAsTheRequestsClassWithItsFieldsFilled)
{
    FakeGameCenter center([](const std::vector<char>& request) {
        CommandList commands = createProtocol()->decode(request);
        static_cast<Commands::VerifyLogin&>(*commands.front()).status = Commands::VerifyLogin::Status::LoggedIn;
        return FakeGameCenter::commands(commands);
    });
    auto request = std::make_unique<Commands::VerifyLogin>(u"G", 1);
    const std::u16string id = request->id();
    HResult result = kFail;
    auto reply = m_processor->send(std::move(request), result);
    EXPECT_EQ(result, kOk);
    auto* login = dynamic_cast<Commands::VerifyLogin*>(reply.get());
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->id(), id);
    EXPECT_EQ(login->status, Commands::VerifyLogin::Status::LoggedIn);
    EXPECT_EQ(login->verificationType, 1);
    EXPECT_EQ(center.connections(), 1u);
}

TEST_F(CommandProcessorTest, NoGameCenterFailsAtOnceWithoutRetrying)
{
    WinSync::SimulatedClock clock(0, true);
    CommandProcessor processor(u"KPZ_IPC", clock);
    HResult result = kOk;
    EXPECT_EQ(processor.send(std::make_unique<Commands::NotifyGameRestart>(u"G"), result), nullptr);
    EXPECT_EQ(result, static_cast<HResult>(0x80070002));
    EXPECT_TRUE(clock.requestedWaits().empty());
}

TEST_F(CommandProcessorTest, ServerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to serve as another user";
    }
    ChildProcess center({"serve-echo", "65534"});
    ASSERT_EQ(center.firstLine(), "ready");
    HResult result = kOk;
    EXPECT_EQ(sendVerifyLogin(result), nullptr);
    EXPECT_EQ(result, static_cast<HResult>(0x80070005));
}

TEST_F(CommandProcessorTest, CommandTravelsToAGameCenterInAnotherProcess)
{
    ChildProcess center({"serve-echo"});
    ASSERT_EQ(center.firstLine(), "ready");
    HResult result = kFail;
    auto reply = m_processor->send(std::make_unique<Commands::NotifyGameRestart>(u"/games/G"), result);
    EXPECT_EQ(result, kOk);
    auto* restart = dynamic_cast<Commands::NotifyGameRestart*>(reply.get());
    ASSERT_NE(restart, nullptr);
    EXPECT_EQ(restart->gameDirectory, u"/games/G");
}

TEST_F(CommandProcessorTest, BusyPipeIsTriedEvery200msForAMinute)
{
    std::unique_ptr<WinIpc::PipeServer> server;
    ASSERT_EQ(WinIpc::PipeServer::listen(u"KPZ_IPC", 0, server), 0u);
    std::vector<std::unique_ptr<WinIpc::MessagePipe>> backlog;
    for (uint32_t error = 0; error == 0;) {
        backlog.emplace_back();
        error = WinIpc::MessagePipe::connect(u"KPZ_IPC", backlog.back());
        ASSERT_TRUE(error == 0 || error == 231) << error;
    }
    WinSync::SimulatedClock clock(0, true);
    CommandProcessor processor(u"KPZ_IPC", clock);
    HResult result = kOk;
    EXPECT_EQ(processor.send(std::make_unique<Commands::NotifyGameRestart>(u"G"), result), nullptr);
    EXPECT_EQ(result, kTimeout);
    const std::vector<uint32_t> waits = clock.requestedWaits();
    EXPECT_EQ(waits.size(), 301u);
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 200u), 301);
}

TEST_F(CommandProcessorTest, BadRepliesEndTheExchange)
{
    struct Case {
        const char* what;
        std::function<Answer(const std::vector<char>&)> script;
        HResult expected;
    };
    const std::vector<Case> cases = {
        {"under six bytes",
         [](const std::vector<char>&) {
             return FakeGameCenter::raw({'\xEA', '\xDC', 1});
         },
         kFail},
        {"closed without answer", [](const std::vector<char>&) { return FakeGameCenter::close(); },
         static_cast<HResult>(0x8007006D)},
        {"longer than the buffer",
         [](const std::vector<char>&) { return FakeGameCenter::raw(std::vector<char>((1 << 20) + 1, 0)); },
         static_cast<HResult>(0x800700EA)},
        {"not an archive",
         [](const std::vector<char>&) {
             return FakeGameCenter::raw(ArchiveBytes().header().u64(1).u32(0x80000001).text("Nope").u8(1).bytes());
         },
         KPZ_E_SERIALIZATION},
    };
    for (const Case& c : cases) {
        FakeGameCenter center(c.script);
        HResult result = kOk;
        EXPECT_EQ(sendVerifyLogin(result), nullptr) << c.what;
        EXPECT_EQ(result, c.expected) << c.what;
    }
}

TEST_F(CommandProcessorTest, OfTwoRepliedCommandsTheFirstIsTaken)
{
    FakeGameCenter center([](const std::vector<char>&) {
        CommandList two;
        two.push_back(std::make_unique<Commands::NotifyGameRestart>(u"first"));
        two.push_back(std::make_unique<Commands::NotifyGameRestart>(u"second"));
        return FakeGameCenter::commands(two);
    });
    HResult result = kFail;
    auto reply = m_processor->send(std::make_unique<Commands::NotifyGameRestart>(u"G"), result);
    EXPECT_EQ(result, kOk);
    ASSERT_NE(dynamic_cast<Commands::NotifyGameRestart*>(reply.get()), nullptr);
    EXPECT_EQ(static_cast<Commands::NotifyGameRestart&>(*reply).gameDirectory, u"first");
}

TEST_F(CommandProcessorTest, AsyncSendWithoutAPreparedFlagIsRefusedOnTheCallersThread)
{
    ResultBox box;
    m_processor->sendAsync(std::make_unique<ProbeCommand>(1), box.callback());
    auto future = box.promise.get_future();
    ASSERT_EQ(future.wait_for(0s), std::future_status::ready);
    auto [reply, result] = future.get();
    EXPECT_EQ(result, kInvalidArg);
    EXPECT_EQ(reply, nullptr);
    EXPECT_EQ(box.thread, std::this_thread::get_id());
}

TEST_F(CommandProcessorTest, AsyncReplyArrivesOnAWorker)
{
    FakeGameCenter center(FakeGameCenter::echo);
    ResultBox box;
    m_processor->sendAsync(preparedProbe(42), box.callback());
    auto future = box.promise.get_future();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    auto [reply, result] = future.get();
    EXPECT_EQ(result, kOk);
    ASSERT_NE(dynamic_cast<ProbeCommand*>(reply.get()), nullptr);
    EXPECT_EQ(static_cast<ProbeCommand&>(*reply).value, 42);
    EXPECT_NE(box.thread, std::this_thread::get_id());
}

TEST_F(CommandProcessorTest, CancellingAParkedCommandAbortsItPromptly)
{
    FakeGameCenter center([](const std::vector<char>&) { return FakeGameCenter::silence(); });
    ResultBox box;
    auto probe = preparedProbe(1);
    const std::u16string id = probe->id();
    m_processor->sendAsync(std::move(probe), box.callback());
    while (center.requests().empty()) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(m_processor->cancel(u"no such command"), kOk);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_processor->cancel(id), kOk);
    auto future = box.promise.get_future();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    auto [reply, result] = future.get();
    EXPECT_EQ(result, kAbort);
    EXPECT_EQ(reply, nullptr);
}

TEST_F(CommandProcessorTest, GameCenterCanCancelACommandByItsEventName)
{
    FakeGameCenter center([](const std::vector<char>& request) {
        const CommandList commands = createProtocol()->decode(request);
        EXPECT_TRUE(commands.front()->cancelFlagPrepared());
        EXPECT_TRUE(FakeGameCenter::setCancelFlag(commands.front()->id()));
        return FakeGameCenter::silence();
    });
    ResultBox box;
    m_processor->sendAsync(preparedProbe(1), box.callback());
    auto future = box.promise.get_future();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(future.get().second, kAbort);
}

TEST_F(CommandProcessorTest, DestroyingTheProcessorJoinsItsWorkersWithoutCallingBack)
{
    FakeGameCenter center([](const std::vector<char>&) { return FakeGameCenter::silence(); });
    std::atomic<int> calls{0};
    for (int i = 0; i < 2; ++i) {
        m_processor->sendAsync(preparedProbe(i), [&](std::unique_ptr<Command>, HResult) { ++calls; });
    }
    while (center.requests().size() < 2) {
        std::this_thread::sleep_for(5ms);
    }
    const auto start = std::chrono::steady_clock::now();
    m_processor.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(calls, 0);
}

TEST_F(CommandProcessorTest, DestroyingTheProcessorStopsWorkersStillWaitingForABusyPipe)
{
    std::unique_ptr<WinIpc::PipeServer> server;
    ASSERT_EQ(WinIpc::PipeServer::listen(u"KPZ_IPC", 0, server), 0u);
    std::vector<std::unique_ptr<WinIpc::MessagePipe>> backlog;
    for (uint32_t error = 0; error == 0;) {
        backlog.emplace_back();
        error = WinIpc::MessagePipe::connect(u"KPZ_IPC", backlog.back());
    }
    std::atomic<int> calls{0};
    m_processor->sendAsync(preparedProbe(1), [&](std::unique_ptr<Command>, HResult) { ++calls; });
    std::this_thread::sleep_for(50ms);
    const auto start = std::chrono::steady_clock::now();
    m_processor.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s); // one 200 ms round, not the minute
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace Ipc
