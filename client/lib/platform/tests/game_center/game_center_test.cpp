// The game-center back-end against the real kpz_api2 and a scripted game
// center on the other end of its pipe: a binary of its own, since the unit
// tests load a fake library of the same name.
#include "platform/kpz_api_helper.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "cstdmf/tests/app_log_capture.h"
#include "kpz_api/app_mutex.h"
#include "kpz_api/commands/cmd_login_tokens.h"
#include "kpz_api/protocol.h"
#include "kpz_api/tests/controller/game_center_fixture.h"
#include "platform/platformmanager/platform_manager.h"
#include "winerror/win_error.h"
#include "winipc/named_event.h"

namespace kpz {
namespace {

class GameCenterTest : public ZUC::Testing::ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        Logging::appLogger().setLevel(Logging::Level::Trace);
        // The game's folder holds "game_info.xml"; the library lies below it,
        // beside the client.
        const auto game = m_root / "game";
        std::filesystem::create_directories(game / "bin");
        std::ofstream(game / "game_info.xml") << "<protocol/>";
        std::filesystem::copy_file(KPZ_API2_FILE, game / "bin/libkpz_api2.so");
        useLibrary((game / "bin/kpz_api2.dll").string());
    }
    void TearDown() override
    {
        manager_.reset();
        useLibrary("");
        ControllerTest::TearDown();
    }

    KPZApiHelper& start()
    {
        manager_ = std::make_unique<platform::PlatformManager>(platform::ZUCENTER);
        manager_->preInitCurrentPlatform(std::nullopt, u"game-center-test");
        manager_->initCurrentPlatform({});
        return *manager_->backend<KPZApiHelper>();
    }

    static int count(const OVTest::AppLogCapture& log, const std::string& text)
    {
        int n = 0;
        for (const auto& record : log.records()) {
            n += record.category == "Platform" && record.text == text;
        }
        return n;
    }

    std::unique_ptr<platform::PlatformManager> manager_;
};

TEST_F(GameCenterTest, ARunningGameCenterHandsOutTheAsynchronousToken)
{
    installGameCenter();
    runGameCenter();
    OVTest::AppLogCapture log;
    KPZApiHelper& helper = start();
    ASSERT_TRUE(helper.isInitialised());
    EXPECT_EQ(count(log, "KPZReady=1, GameImported=1\n"), 1);

    ASSERT_TRUE(helper.requestAuthTokenAsync());
    for (int i = 0; i < 3000 && helper.asyncStatus() != KPZApiHelper::Ready; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(helper.asyncStatus(), KPZApiHelper::Ready);
    const TokenInfo token = helper.fetchAsyncToken();
    EXPECT_EQ(token.token, u"token-text");
    EXPECT_EQ(token.accountId, 42u);
    for (const auto& record : log.records()) {
        EXPECT_EQ(record.text.find("token-text"), std::string::npos) << record.text;
    }
}

TEST_F(GameCenterTest, TheLauncherSeesTheGameAndTheCancellationOfAPendingToken)
{
    installGameCenter();
    m_center->holdTokens = true;
    runGameCenter();
    KPZApiHelper& helper = start();
    ASSERT_TRUE(helper.isInitialised());
    int others = 0;
    EXPECT_TRUE(Ipc::AppMutex::isAppActive(u"kpz_running_games_mtx", &others)) << "the running-game mark is held";

    ASSERT_TRUE(helper.requestAuthTokenAsync());
    // The token request is the last one; the launcher can open its
    // cancellation event by the command's identifier.
    std::u16string tokenCommand;
    for (int i = 0; i < 3000 && tokenCommand.empty(); ++i) { // up to 30 s on a loaded machine
        for (const auto& request : m_fake->requests()) {
            for (const auto& command : Ipc::createProtocol()->decode(request)) {
                if (dynamic_cast<const Ipc::Commands::QueryHoxToken1*>(command.get())) {
                    tokenCommand = command->id();
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(tokenCommand.empty());
    EXPECT_LE(m_fake->requests().size(), m_fake->connections()) << "at most one request per connection";

    // The launcher holds the request's cancellation event from the moment
    // it sees the request; the flag goes with the request once it ends.
    std::unique_ptr<WinIpc::NamedEvent> cancelled;
    ASSERT_EQ(WinIpc::NamedEvent::open(u"CommandCancelled" + tokenCommand, cancelled), WinError::kSuccess);
    helper.fini(); // cancels the request in progress
    EXPECT_EQ(cancelled->set(), WinError::kSuccess);
    EXPECT_NE(helper.asyncStatus(), KPZApiHelper::Ready);
    m_center->releaseToken();
}

TEST_F(GameCenterTest, AnInstalledGameCenterThatIsNotRunningIsStarted)
{
    installGameCenter();
    OVTest::AppLogCapture log;
    KPZApiHelper& helper = start();
    EXPECT_EQ(count(log, "KPZReady=0, GameImported=0\n"), 1);
    EXPECT_EQ(count(log, "GameImported Error 0x80ee0005\n"), 1);
    EXPECT_NE(launched(1), "") << "the stand-in kpz.exe was started";
    EXPECT_FALSE(helper.prepare(kUserLoggedIn));
}

} // namespace
} // namespace kpz
