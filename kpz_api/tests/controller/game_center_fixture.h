#pragma once

// A scripted game center, the stand-in "kpz.exe" and a recording prompt host
// for the tests of the controller and the inner API. They build a binary of
// their own, so its host ("rundll32.exe" beside the binary) is not the one
// other tests write.
#include "kpz_api/accessibility_controller.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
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

namespace ZUC::Testing {

namespace fs = std::filesystem;
using namespace Ipc::Commands;
using namespace Ipc::Targets;

inline const std::u16string kFolder = u"/games/sea";

inline std::string readFile(const fs::path& path)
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
                IQueryHoxToken1Target,
                IGetOverlayParamsTarget,
                IReportOverlayInitResultTarget,
                IPurchaseItemTarget,
                IOpenStorefrontTarget,
                IOpenPremiumSpectateTarget,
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
    std::shared_ptr<IQueryHoxToken1Target> queryHoxToken1Target() override { return shared_from_this(); }
    std::shared_ptr<IGetOverlayParamsTarget> getOverlayParamsTarget() override { return shared_from_this(); }
    std::shared_ptr<IReportOverlayInitResultTarget> reportOverlayInitResultTarget() override
    {
        return shared_from_this();
    }
    std::shared_ptr<IPurchaseItemTarget> purchaseItemTarget() override { return shared_from_this(); }
    std::shared_ptr<IOpenStorefrontTarget> openStorefrontTarget() override { return shared_from_this(); }
    std::shared_ptr<IOpenPremiumSpectateTarget> openPremiumSpectateTarget() override { return shared_from_this(); }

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
        GetGameInstallationState::Info copy;
        {
            std::lock_guard lock(mutex);
            copy = info;
        }
        cb(GetGameInstallationState::Result::Ok, copy);
    }
    void updateGame(const std::u16string& path, const std::u16string&,
                    const std::function<void(const UpdateGame::Status&)>& cb, bool) override
    {
        note(path == kFolder ? "UpdateGame" : "UpdateGame?");
        cb(static_cast<UpdateGame::Status>(updateStatus));
    }

    // Store and spectate requests wait for answerStore.
    void purchaseItem(const std::u16string&, const std::u16string& storefrontId, const std::u16string& itemId,
                      int32_t amount, const std::u16string& language, std::function<void(Detail::PurchaseStatus)> cb,
                      uint64_t overlayId) override
    {
        note("PurchaseItem " + Err::toUtf8(storefrontId + u"/" + itemId + u"/" + language) + " x" +
             std::to_string(amount) + " overlay " + std::to_string(overlayId));
        hold([this, cb] { cb(static_cast<Detail::PurchaseStatus>(storeStatus)); });
    }
    void openStorefront(const std::u16string&, const std::u16string& storefrontId, const std::u16string& language,
                        std::function<void(Detail::PurchaseStatus)> cb, uint64_t overlayId) override
    {
        note("OpenStorefront " + Err::toUtf8(storefrontId + u"/" + language) + " overlay " + std::to_string(overlayId));
        hold([this, cb] { cb(static_cast<Detail::PurchaseStatus>(storeStatus)); });
    }
    void openPremiumSpectate(uint64_t overlayId, std::u16string, bool useOverlay, std::function<void(bool)> cb) override
    {
        note("OpenPremiumSpectate overlay " + std::to_string(overlayId) + (useOverlay ? " use" : " unused"));
        hold([this, cb] { cb(spectateResult); });
    }
    void close() override {}
    void close(uint64_t) override {}
    void hold(std::function<void()> answer)
    {
        std::lock_guard lock(mutex);
        heldStore.push_back(std::move(answer));
        changed.notify_all();
    }
    // Answers the store and spectate requests held so far (count of them).
    bool answerStore(size_t count)
    {
        std::vector<std::function<void()>> answers;
        {
            std::unique_lock lock(mutex);
            if (!changed.wait_for(lock, std::chrono::seconds(5), [&] { return heldStore.size() >= count; })) {
                return false;
            }
            answers.swap(heldStore);
        }
        for (auto& answer : answers) {
            answer();
        }
        return true;
    }

    // The overlay is disabled unless overlayPath names a module.
    void getOverlayParams(std::u16string, bool, std::function<void(OverlayParams)> cb) override
    {
        note("GetOverlayParams");
        OverlayParams params;
        params.overlayClientPath = overlayPath;
        cb(params);
    }
    void reportOverlayInitResult(std::u16string, bool, uint32_t errorCode, bool) override
    {
        note("ReportOverlayInitResult " + std::to_string(errorCode));
    }
    // Tokens are answered at once, or held until releaseToken when holdTokens.
    void queryHoxToken1(const std::u16string&, bool,
                        const std::function<void(const QueryHoxToken1::Data&)>& cb) override
    {
        note("QueryHoxToken1");
        std::unique_lock lock(mutex);
        if (!holdTokens) {
            lock.unlock();
            cb(token);
            return;
        }
        held.push_back(cb);
        changed.notify_all();
    }
    void cancel() override {} // the tokens' and the purchases' own
    bool releaseToken()
    {
        std::function<void(const QueryHoxToken1::Data&)> cb;
        {
            std::unique_lock lock(mutex);
            if (!changed.wait_for(lock, std::chrono::seconds(5), [&] { return !held.empty(); })) {
                return false;
            }
            cb = held.front();
            held.erase(held.begin());
        }
        cb(token);
        return true;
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
    GetGameInstallationState::Info info = [] {
        GetGameInstallationState::Info finished;
        finished.updateFinished = true;
        return finished;
    }();
    QueryHoxToken1::Data token{u"42", u"token-text", 1};
    bool holdTokens = false;
    std::u16string overlayPath;
    int32_t storeStatus = 1;
    bool spectateResult = true;
    std::vector<std::function<void()>> heldStore;
    std::vector<std::function<void(const QueryHoxToken1::Data&)>> held;
    std::condition_variable changed;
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
            return FakeGameCenter::executed(request, *center, std::chrono::seconds(30));
        });
    }

    fs::path m_root;
    Log m_log;
    std::shared_ptr<Center> m_center = std::make_shared<Center>();
    std::unique_ptr<FakeGameCenter> m_fake;
    std::shared_ptr<Ipc::CommandProcessor> m_processor;
    std::unique_ptr<AccessibilityController> m_controller;
};

} // namespace ZUC::Testing
