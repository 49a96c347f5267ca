#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "child_process.h"
#include "kpz_api/app_mutex.h"
#include "kpz_api/flag.h"
#include "kpz_api/ipc_errors.h"
#include "kpz_api/messenger.h"
#include "runtime_dir.h"
#include "winipc/message_pipe.h"

namespace Ipc {
namespace {

class IpcObjectsTest : public RuntimeDirTest {};

std::string invalidArgText(const char16_t* appId, bool probe)
{
    try {
        if (probe) {
            AppMutex::isAppActive(appId, nullptr);
        } else {
            AppMutex::create(appId);
        }
    } catch (const AppMutexErrors::InvalidArg& e) {
        EXPECT_EQ(e.name(), "Error.AppMutexError.InvalidArg");
        return e.what();
    }
    return "accepted";
}

TEST_F(IpcObjectsTest, AppIdsOfOneTo260UnitsAreAccepted)
{
    const std::u16string longest(260, u'a');
    EXPECT_EQ(invalidArgText(longest.c_str(), false), "accepted");
    const std::u16string tooLong(261, u'a');
    const std::string lengthText =
        "[Error.AppMutexError.InvalidArg] appId length id zero or exceeds MAX_PATH characters: ";
    EXPECT_EQ(invalidArgText(tooLong.c_str(), false), lengthText);
    EXPECT_EQ(invalidArgText(u"", false), lengthText);
    EXPECT_EQ(invalidArgText(nullptr, false), "[Error.AppMutexError.InvalidArg] appId == nullptr: ");
    EXPECT_EQ(invalidArgText(nullptr, true), "[Error.AppMutexError.InvalidArg] appId empty: ");
}

TEST_F(IpcObjectsTest, ActiveAppsAreCountedAcrossProcessesAndDieWithTheirHolder)
{
    int others = 7;
    EXPECT_FALSE(AppMutex::isAppActive(u"kpz_game_mtx_1", &others));
    EXPECT_EQ(others, 0);

    ChildProcess holder({"hold-mutex", "kpz_game_mtx_1"});
    ASSERT_EQ(holder.firstLine(), "ready");
    EXPECT_TRUE(AppMutex::isAppActive(u"kpz_game_mtx_1", &others));
    EXPECT_EQ(others, 1);
    holder.kill(SIGKILL);
    holder.wait();
    EXPECT_FALSE(AppMutex::isAppActive(u"kpz_game_mtx_1", &others));
    EXPECT_EQ(others, 0);

    auto own = AppMutex::create(u"kpz_running_games_mtx");
    EXPECT_TRUE(AppMutex::isAppActive(u"kpz_running_games_mtx", &others));
    EXPECT_EQ(others, 1);
    auto again = AppMutex::create(u"kpz_running_games_mtx");
    EXPECT_TRUE(AppMutex::isAppActive(u"kpz_running_games_mtx", nullptr));
    AppMutex::isAppActive(u"kpz_running_games_mtx", &others);
    EXPECT_EQ(others, 2);
}

TEST_F(IpcObjectsTest, ManualResetFlagStaysSet)
{
    Flag flag(u"CommandCancelledX", true, false);
    EXPECT_EQ(flag.name(), u"CommandCancelledX");
    EXPECT_FALSE(flag.isSet());
    flag.set();
    EXPECT_TRUE(flag.isSet());
    EXPECT_TRUE(flag.isSet());
    Flag sameName(u"CommandCancelledX", true, false);
    EXPECT_TRUE(sameName.isSet()); // the existing event, with its state
}

TEST_F(IpcObjectsTest, FlagFailuresNameTheFlag)
{
    ::chmod(root().c_str(), 0755); // no longer private: refused
    try {
        Flag flag(u"F", true, false);
        ADD_FAILURE() << "flag made in a shared folder";
    } catch (const FlagError& e) {
        EXPECT_EQ(e.name(), "Error.Ipc.Failed");
        EXPECT_EQ(e.value(), 5);
        EXPECT_EQ(
            std::string(e.what()).rfind("[Error.Ipc.Failed] Failed to create interprocess flag with name = F: \r\n+ "
                                        "[Error.System.AccessDenied]",
                                        0),
            0u)
            << e.what();
    }
    ::chmod(root().c_str(), 0700);
}

TEST_F(IpcObjectsTest, FlagSetInAnotherProcessWakesABlockedRead)
{
    std::unique_ptr<WinIpc::PipeServer> server;
    ASSERT_EQ(WinIpc::PipeServer::listen(u"KPZ_IPC", 4, server), 0u);
    Messenger messenger(u"KPZ_IPC");
    bool exists = false, busy = false, denied = false;
    ASSERT_EQ(messenger.connect(exists, busy, denied), kOk);
    auto flag = std::make_shared<Flag>(u"CommandCancelled0123", true, false);

    std::thread setter([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ChildProcess child({"set-flag", "0123"});
        EXPECT_EQ(child.wait(), 0);
    });
    char buffer[16];
    uint32_t got = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(messenger.read(buffer, sizeof buffer, got, 0xFFFFFFFF, flag), kAbort);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    setter.join();
}

TEST_F(IpcObjectsTest, MessengerRefusesUnnamedOrVanishedFlagsAndUnconnectedUse)
{
    Messenger idle(u"KPZ_IPC");
    char buffer[4];
    uint32_t n = 0;
    EXPECT_EQ(idle.read(buffer, 4, n, 0, nullptr), kNotConnected);
    EXPECT_EQ(idle.write(buffer, 4, n, 0), kNotConnected);

    std::unique_ptr<WinIpc::PipeServer> server;
    ASSERT_EQ(WinIpc::PipeServer::listen(u"KPZ_IPC", 4, server), 0u);
    Messenger messenger(u"KPZ_IPC");
    bool exists = false, busy = false, denied = false;
    ASSERT_EQ(messenger.connect(exists, busy, denied), kOk);
    EXPECT_EQ(messenger.waitForConnection(1000, [](HResult&) -> bool { throw std::logic_error("asked"); }), kOk);
    EXPECT_EQ(messenger.read(buffer, 4, n, 0, std::make_shared<Flag>(u"", true, false)), kInvalidArg);
    // A flag object whose event no other handle keeps: opening it by name
    // still works while the flag lives, so only a removed file fails.
    auto flag = std::make_shared<Flag>(u"CommandCancelledGone", true, false);
    std::filesystem::remove(root() + "/oCommandCancelledGone.event");
    EXPECT_EQ(messenger.read(buffer, 4, n, 0, flag), static_cast<HResult>(0x80070002));
}

} // namespace
} // namespace Ipc
