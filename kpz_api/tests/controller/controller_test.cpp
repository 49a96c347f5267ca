// The accessibility controller against the fake game center, the stand-in
// "kpz.exe" and a recording prompt host. A binary of its own, so its host
// ("rundll32.exe" beside the binary) is not the one other tests write.
#include "kpz_api/accessibility_controller.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "child_process.h"
#include "fake_game_center.h"
#include "kpz_api/discovery.h"
#include "runtime_dir.h"
#include "system/error.h"
#include "system/known_paths.h"

namespace ZUC {
namespace {

namespace fs = std::filesystem;
using namespace Ipc::Commands;
using namespace Ipc::Targets;

const std::u16string kFolder = u"/games/sea";

std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game center's answers, set by each test, and what it was asked.
struct Center : ITargetProvider,
                ICheckApiVersionTarget,
                IVerifyGameImportedTarget,
                IVerifyLoginTarget,
                IVerifyLegalDocsAcceptedTarget,
                IHighlightRunningGameTarget,
                IGetGameInstallationStateTarget,
                IUpdateGameTarget,
                std::enable_shared_from_this<Center> {
    std::shared_ptr<ICheckApiVersionTarget> checkApiVersionTarget() override { return shared_from_this(); }
    std::shared_ptr<IVerifyGameImportedTarget> verifyGameImportedTarget() override { return shared_from_this(); }
    std::shared_ptr<IVerifyLoginTarget> verifyLoginTarget() override { return shared_from_this(); }
    std::shared_ptr<IVerifyLegalDocsAcceptedTarget> verifyLegalDocsAcceptedTarget() override
    {
        return shared_from_this();
    }
    std::shared_ptr<IHighlightRunningGameTarget> highlightRunningGameTarget() override { return shared_from_this(); }
    std::shared_ptr<IGetGameInstallationStateTarget> getGameInstallationStateTarget() override
    {
        return shared_from_this();
    }
    std::shared_ptr<IUpdateGameTarget> updateGameTarget() override { return shared_from_this(); }

    bool checkApiVersion(const std::u16string& folder, const std::string& version, bool sendStatEvent) override
    {
        note("CheckApiVersion " + std::string(sendStatEvent ? "stat " : "") + version + (folder == kFolder ? "" : "?"));
        return supported;
    }
    void verifyGameImported(const std::u16string&,
                            const std::function<void(const VerifyGameImported::Status&, std::u16string)>& cb) override
    {
        note("VerifyGameImported");
        cb(static_cast<VerifyGameImported::Status>(importStatus), importMessage);
    }
    void verifyLogin(const std::u16string&, int32_t type,
                     const std::function<void(const VerifyLogin::Status&)>& cb) override
    {
        note("VerifyLogin " + std::to_string(type));
        cb(static_cast<VerifyLogin::Status>(loginStatus));
    }
    void verifyLegalDocsAccepted(const std::u16string&, int32_t type,
                                 const std::function<void(const VerifyLegalDocsAccepted::Status&)>& cb) override
    {
        note("VerifyLegalDocsAccepted " + std::to_string(type));
        cb(static_cast<VerifyLegalDocsAccepted::Status>(docsStatus));
    }
    void highlightRunningGame(const std::u16string&, uint32_t processId,
                              std::function<void(HighlightRunningGame::Status)> cb) override
    {
        note(processId == static_cast<uint32_t>(::getpid()) ? "Highlight" : "Highlight?");
        cb(static_cast<HighlightRunningGame::Status>(highlightStatus));
    }
    void getGameInstallationState(
        const std::u16string&,
        const std::function<void(GetGameInstallationState::Result, const GetGameInstallationState::Info&)>& cb) override
    {
        note("GetGameInstallationState");
        GetGameInstallationState::Info info;
        info.updateFinished = updateFinished;
        cb(GetGameInstallationState::Result::Ok, info);
    }
    void updateGame(const std::u16string& path, const std::u16string&,
                    const std::function<void(const UpdateGame::Status&)>& cb, bool) override
    {
        note(path == kFolder ? "UpdateGame" : "UpdateGame?");
        cb(static_cast<UpdateGame::Status>(updateStatus));
    }

    void note(const std::string& call)
    {
        std::lock_guard lock(mutex);
        calls += call + "; ";
    }
    std::string taken()
    {
        std::lock_guard lock(mutex);
        return std::exchange(calls, {});
    }

    bool supported = true;
    int32_t importStatus = 1;
    std::u16string importMessage;
    int32_t loginStatus = 1;
    int32_t docsStatus = 1;
    int32_t highlightStatus = 0;
    bool updateFinished = true;
    int32_t updateStatus = 4;
    std::mutex mutex;
    std::string calls;
};

struct Log : ILogCallback {
    void onLog(const char16_t* text) override { lines.push_back(text); }
    std::vector<std::u16string> lines;
};

class ControllerTest : public RuntimeDirTest {
protected:
    void SetUp() override
    {
        RuntimeDirTest::SetUp();
        m_root = root();
        ::setenv("ProgramData", (m_root / "programdata").c_str(), 1);
        ::setenv("SEACLIENT_REGISTRY_DIR", (m_root / "registry").c_str(), 1);
        installPromptHost();
        m_processor = std::make_shared<Ipc::CommandProcessor>(u"KPZ_IPC");
        m_controller = std::make_unique<AccessibilityController>(m_processor, kFolder, &m_log);
    }
    void TearDown() override
    {
        m_controller.reset();
        m_processor.reset();
        m_fake.reset();
        ::unsetenv("ProgramData");
        ::unsetenv("SEACLIENT_REGISTRY_DIR");
        ::unsetenv("FAKE_PROMPT_RECORD");
        RuntimeDirTest::TearDown();
    }

    // The prompt host records its reason in the file FAKE_PROMPT_RECORD
    // names. Every test writes the same script, by rename, so tests running
    // at once never see a half-written one.
    void installPromptHost()
    {
        const fs::path system = std::string(Err::toUtf8(System::Env::KnownPaths::systemFolder().text()));
        const fs::path temporary = system / ("rundll32.exe." + std::to_string(::getpid()));
        std::ofstream(temporary) << "#!/bin/sh\necho \"$3\" >> \"$FAKE_PROMPT_RECORD\"\nexit 0\n";
        fs::permissions(temporary, fs::perms::owner_all);
        fs::rename(temporary, system / "rundll32.exe");
        ::setenv("FAKE_PROMPT_RECORD", (m_root / "prompts").c_str(), 1);
    }
    std::string prompts() const { return readFile(m_root / "prompts"); }

    // A game center of the right version (the stand-in "kpz.exe"), or one
    // without a version, which counts as too old.
    void installGameCenter(bool current = true)
    {
        const fs::path gc = m_root / "gc";
        fs::create_directories(gc);
        if (current) {
            fs::copy_file(FAKE_KPZ_EXE, gc / "kpz.exe");
        } else {
            std::ofstream(gc / "kpz.exe") << "#!/bin/sh\n";
        }
        fs::create_directories(m_root / "programdata/Quenlo/RavuRidevi/data");
        std::ofstream(m_root / "programdata/Quenlo/RavuRidevi/data/kpz_path.dat") << gc.string();
    }
    // The arguments the stand-in "kpz.exe" was started with, one a line.
    std::string launched(size_t lines)
    {
        std::string seen;
        for (int i = 0; i < 500; ++i) {
            seen = readFile(m_root / "gc/started");
            if (static_cast<size_t>(std::count(seen.begin(), seen.end(), '\n')) == lines + 1) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return seen.substr(std::min(seen.size(), seen.find('\n') + 1)); // after its folder
    }
    void runGameCenter()
    {
        m_fake = std::make_unique<FakeGameCenter>([center = m_center](const std::vector<char>& request) {
            return FakeGameCenter::executed(request, *center);
        });
    }

    fs::path m_root;
    Log m_log;
    std::shared_ptr<Center> m_center = std::make_shared<Center>();
    std::unique_ptr<FakeGameCenter> m_fake;
    std::shared_ptr<Ipc::CommandProcessor> m_processor;
    std::unique_ptr<AccessibilityController> m_controller;
};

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
    m_center->updateFinished = false;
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
} // namespace ZUC
