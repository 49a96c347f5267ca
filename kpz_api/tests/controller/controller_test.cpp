// The accessibility controller against the fake game center, the stand-in
// "kpz.exe" and a recording prompt host.
#include "game_center_fixture.h"

namespace ZUC::Testing {
namespace {

TEST_F(ControllerTest, MissingOrOldGameCenterShowsThePromptWhenActing)
{
    EXPECT_EQ(m_controller->checkReadyForInteraction(true), KPZ_E_NOT_INSTALLED);
    EXPECT_EQ(prompts(), "110\n");
    // Without acting the installation is not decisive: there is no pipe.
    EXPECT_EQ(m_controller->checkReadyForInteraction(false), KPZ_E_NOT_RUNNING);
    installGameCenter(false);
    EXPECT_EQ(m_controller->checkReadyForInteraction(true), KPZ_E_API_VERSION_UNSUPPORTED);
    EXPECT_EQ(prompts(), "110\n108\n");
}

TEST_F(ControllerTest, WithoutAPipeTheGameCenterIsStartedWhenActing)
{
    installGameCenter();
    EXPECT_EQ(m_controller->checkReadyForInteraction(false), KPZ_E_NOT_RUNNING);
    EXPECT_EQ(m_controller->checkReadyForInteraction(true), KPZ_E_STARTING);
    EXPECT_EQ(launched(2), "--target-game-folder\n/games/sea\n");
    EXPECT_EQ(prompts(), "");
}

TEST_F(ControllerTest, OnlyTheFirstVersionCheckAsksForTheStatEvent)
{
    installGameCenter();
    runGameCenter();
    m_center->supported = false;
    EXPECT_EQ(m_controller->checkReadyForInteraction(false), KPZ_E_API_VERSION_UNSUPPORTED);
    m_center->supported = true;
    EXPECT_EQ(m_controller->checkReadyForInteraction(false), KPZ_S_OK);
    EXPECT_EQ(m_center->taken(), "CheckApiVersion stat 24.0.1.432; CheckApiVersion 24.0.1.432; ");
}

TEST_F(ControllerTest, ImportMessageIsLoggedAndAnImportStartedWhenActing)
{
    installGameCenter();
    runGameCenter();
    m_center->importStatus = 3;
    m_center->importMessage = u"Import the game first";
    EXPECT_EQ(m_controller->checkGameImported(false), KPZ_E_GAME_NOT_IMPORTED);
    EXPECT_EQ(m_controller->checkGameImported(true), KPZ_E_IMPORT_STARTED);
    EXPECT_EQ(launched(5), "--target-game-folder\n/games/sea\n--open\n-d\n/games/sea\n");
    EXPECT_EQ(m_log.lines, (std::vector<std::u16string>{u"Import the game first", u"Import the game first"}));
    for (auto [status, passive, acting] : {std::tuple{0, KPZ_E_CRITICAL, KPZ_E_CRITICAL},
                                           {2, KPZ_E_UNSPECIFIED, KPZ_E_UNSPECIFIED},
                                           {4, KPZ_E_GAME_NOT_IMPORTED, KPZ_E_IMPORT_FAILED},
                                           {1, KPZ_S_OK, KPZ_S_OK}}) {
        m_center->importStatus = status;
        EXPECT_EQ(m_controller->checkGameImported(false), passive) << status;
        EXPECT_EQ(m_controller->checkGameImported(true), acting) << status;
    }
}

TEST_F(ControllerTest, LoginAndLegalDocumentStatusesMapToResults)
{
    runGameCenter();
    for (auto [status, passive, acting] : {std::tuple{5, KPZ_E_NO_USER, KPZ_E_LOGIN_FAILED},
                                           {9, KPZ_E_NO_USER, KPZ_E_LOGIN_FAILED},
                                           {2, KPZ_E_LOGIN_STARTED, KPZ_E_LOGIN_STARTED},
                                           {6, KPZ_E_CANCELLED, KPZ_E_CANCELLED},
                                           {7, KPZ_E_NETWORK, KPZ_E_NETWORK},
                                           {0, KPZ_E_CRITICAL, KPZ_E_CRITICAL},
                                           {1, KPZ_S_OK, KPZ_S_OK}}) {
        m_center->loginStatus = status;
        EXPECT_EQ(m_controller->checkLoggedIn(false), passive) << status;
        EXPECT_EQ(m_controller->checkLoggedIn(true), acting) << status;
    }
    EXPECT_NE(m_center->taken().find("VerifyLogin 0; VerifyLogin 1; "), std::string::npos);
    for (auto [status, result] : {std::pair{7, KPZ_E_CRITICAL},
                                  {4, KPZ_E_LEGAL_DOCS_REQUESTED},
                                  {5, KPZ_E_LEGAL_DOCS_NOT_ACCEPTED},
                                  {2, KPZ_E_GAME_NOT_IMPORTED},
                                  {1, KPZ_S_OK}}) {
        m_center->docsStatus = status;
        EXPECT_EQ(m_controller->checkLegalDocsAccepted(true), result) << status;
    }
}

TEST_F(ControllerTest, AnUnfinishedUpdateIsRequestedWhenActing)
{
    runGameCenter();
    EXPECT_EQ(m_controller->checkUpdateFinished(true), KPZ_S_OK);
    m_center->info.updateFinished = false;
    EXPECT_EQ(m_controller->checkUpdateFinished(false), KPZ_E_UPDATE_NOT_FINISHED);
    EXPECT_EQ(m_controller->checkUpdateFinished(true), KPZ_E_UPDATE_REQUESTED);
    m_center->updateStatus = 1;
    EXPECT_EQ(m_controller->checkUpdateFinished(true), KPZ_E_UPDATE_START_FAILED);
    EXPECT_EQ(m_center->taken(),
              "GetGameInstallationState; GetGameInstallationState; GetGameInstallationState; "
              "UpdateGame; GetGameInstallationState; UpdateGame; ");
}

TEST_F(ControllerTest, RunningMarksAreSeenAcrossInstancesAndProcesses)
{
    EXPECT_EQ(m_controller->ensureRunningMarks(false), KPZ_E_NOT_INITIALIZED);
    EXPECT_EQ(m_controller->checkNoOtherGameRunning(false), KPZ_S_OK);
    EXPECT_EQ(m_controller->ensureRunningMarks(true), KPZ_S_OK);
    EXPECT_EQ(m_controller->ensureRunningMarks(false), KPZ_S_OK);
    EXPECT_EQ(m_controller->checkNoOtherGameRunning(false), KPZ_S_OK); // only its own marks
    AccessibilityController second(m_processor, kFolder, nullptr);
    EXPECT_EQ(second.checkNoOtherGameRunning(false), KPZ_E_ANOTHER_GAME_RUNNING);
    m_controller->dropRunningMarks();
    EXPECT_EQ(second.checkNoOtherGameRunning(false), KPZ_S_OK);

    const std::string gameMutex = Err::toUtf8(KPZ::getGameIdText(KPZ::getGameId(kFolder)));
    ChildProcess holder({"hold-mutex", gameMutex});
    ASSERT_EQ(holder.firstLine(), "ready");
    EXPECT_EQ(m_controller->ensureRunningMarks(true), KPZ_S_OK);
    EXPECT_EQ(m_controller->checkNoOtherGameRunning(false), KPZ_E_ANOTHER_GAME_RUNNING);
    EXPECT_EQ(prompts(), "");
}

TEST_F(ControllerTest, AnotherGameIsHighlightedOrThePromptShown)
{
    runGameCenter();
    ChildProcess otherGame({"hold-mutex", "kpz_running_games_mtx"});
    ASSERT_EQ(otherGame.firstLine(), "ready");
    EXPECT_EQ(m_controller->checkNoOtherGameRunning(false), KPZ_E_ANOTHER_GAME_RUNNING);
    EXPECT_EQ(m_controller->checkNoOtherGameRunning(true), KPZ_E_ANOTHER_GAME_HIGHLIGHTED);
    EXPECT_EQ(prompts(), "");
    m_center->highlightStatus = 1;
    EXPECT_EQ(m_controller->checkNoOtherGameRunning(true), KPZ_E_ANOTHER_GAME_HIGHLIGHTED);
    EXPECT_EQ(prompts(), "112\n");
    EXPECT_EQ(m_center->taken(), "Highlight; Highlight; ");
}

} // namespace
} // namespace ZUC::Testing
