// The overlay client against the fake game center and the fake overlay
// modules (tests/overlay_module).
#include "kpz_api/overlay_client.h"

#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "fake_game_center.h"
#include "kpz_api/command_processor.h"
#include "runtime_dir.h"
#include "system/text.h"

namespace {

using namespace std::chrono_literals;
using Ipc::Targets::IGetOverlayParamsTarget;

struct Report {
    std::u16string folder;
    bool initResult = false;
    uint32_t errorCode = 0;
    bool x64 = false;
};

// Answers GetOverlayParams as told and records the reports.
struct OverlayCenter : Ipc::Targets::ITargetProvider,
                       IGetOverlayParamsTarget,
                       Ipc::Targets::IReportOverlayInitResultTarget,
                       std::enable_shared_from_this<OverlayCenter> {
    std::shared_ptr<IGetOverlayParamsTarget> getOverlayParamsTarget() override { return shared_from_this(); }
    std::shared_ptr<IReportOverlayInitResultTarget> reportOverlayInitResultTarget() override
    {
        return shared_from_this();
    }
    void getOverlayParams(std::u16string folder, bool x64, std::function<void(OverlayParams)> callback) override
    {
        {
            std::lock_guard lock(mutex);
            askedFolder = folder;
            askedX64 = x64;
        }
        callback(params);
    }
    void reportOverlayInitResult(std::u16string folder, bool initResult, uint32_t errorCode, bool x64) override
    {
        std::lock_guard lock(mutex);
        reports.push_back({folder, initResult, errorCode, x64});
        changed.notify_all();
    }
    std::vector<Report> waitForReports(size_t count)
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, 5s, [&] { return reports.size() >= count; });
        return reports;
    }

    OverlayParams params;
    std::mutex mutex;
    std::condition_variable changed;
    std::u16string askedFolder;
    bool askedX64 = false;
    std::vector<Report> reports;
};

class OverlayClientTest : public RuntimeDirTest {
protected:
    void SetUp() override
    {
        RuntimeDirTest::SetUp();
        m_record = root() + "/overlay.log";
        ::setenv("SEACLIENT_REGISTRY_DIR", (root() + "/registry").c_str(), 1);
        ::setenv("FAKE_OVERLAY_RECORD", m_record.c_str(), 1);
        m_center = std::make_shared<OverlayCenter>();
        m_fake = std::make_unique<FakeGameCenter>([center = m_center](const std::vector<char>& request) {
            return FakeGameCenter::executed(request, *center);
        });
        m_processor = std::make_shared<Ipc::CommandProcessor>(u"KPZ_IPC");
    }
    void TearDown() override
    {
        m_processor.reset();
        m_fake.reset();
        for (const char* name :
             {"SEACLIENT_REGISTRY_DIR", "FAKE_OVERLAY_RECORD", "FAKE_OVERLAY_INIT_RESULT", "FAKE_OVERLAY_ID_RESULT"}) {
            ::unsetenv(name);
        }
        RuntimeDirTest::TearDown();
    }
    // What the module recorded, one event a line.
    std::string recorded() const
    {
        std::ifstream in(m_record);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The error the construction ends with ("" when it succeeds).
    std::string constructionError()
    {
        try {
            ZUC::OverlayClient client(m_processor, u"/games/sea");
            return "";
        } catch (const Err::Error& e) {
            return e.name() + ": " + e.what();
        }
    }

    std::string m_record;
    std::shared_ptr<OverlayCenter> m_center;
    std::unique_ptr<FakeGameCenter> m_fake;
    std::shared_ptr<Ipc::CommandProcessor> m_processor;
};

TEST_F(OverlayClientTest, WithoutAModulePathNothingIsLoadedOrReported)
{
    const std::string error = constructionError();
    EXPECT_EQ(error.rfind("Error.Overlay.OverlayDisabled: ", 0), 0u) << error;
    EXPECT_NE(error.find("Overlay client library path is empty (overlay disabled)"), std::string::npos);
    EXPECT_EQ(m_center->askedFolder, u"/games/sea");
    EXPECT_TRUE(m_center->askedX64);
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(m_center->waitForReports(0).empty());
}

TEST_F(OverlayClientTest, WithoutTheGameCenterOrProcessorNothingIsReported)
{
    EXPECT_THROW(ZUC::OverlayClient(nullptr, u"/games/sea"), ZUC::OverlayErrors::InvalidArgs);
    m_fake.reset();
    const std::string error = constructionError();
    EXPECT_EQ(error.rfind("Error.Overlay.Failed: ", 0), 0u) << error;
    EXPECT_NE(error.find("Failed to get overlay params"), std::string::npos);
}

TEST_F(OverlayClientTest, FailuresOfTheModuleStageAreReportedWithTheirCode)
{
    struct Case {
        std::string path;
        const char* initResult;
        const char* idResult;
        uint32_t code;
        std::string error;
        std::string events;
    };
    const std::string initLine =
        "init 04 00 00 00 00 00 00 00 00 00 pipe=bc7cd87e-88424cf3-pipe reserved=null logs=[]\n";
    const Case cases[] = {
        {"/nowhere/overlay.so", "0", "0", 9,
         "Error.OverlayClientApi.LoadModuleError: [Error.OverlayClientApi.LoadModuleError] Failed to load overlay "
         "client module",
         ""},
        {FAKE_OVERLAY_WITHOUT_STATE, "0", "0", 10,
         "Error.OverlayClientApi.FunctionNotFound: [Error.OverlayClientApi.FunctionNotFound] Failed to get address "
         "of: getOverlayClientState",
         "unload\n"},
        {FAKE_OVERLAY, "6", "0", 6,
         "Error.OverlayClientApi.InitializationError: [Error.OverlayClientApi.InitializationError] Failed to "
         "initialize overlay: BlacklistedDLLsDetected",
         initLine + "unload\n"},
        {FAKE_OVERLAY, "42", "0", 42,
         "Error.OverlayClientApi.InitializationError: [Error.OverlayClientApi.InitializationError] Failed to "
         "initialize overlay: Unknown (42)",
         initLine + "unload\n"},
        {FAKE_OVERLAY, "0", "3", 11,
         "Error.OverlayClientApi.Failed: [Error.OverlayClientApi.Failed] Failed to get OverlayClientId",
         initLine + "id from 0\ndeinit\nunload\n"},
    };
    size_t reports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::remove(m_record.c_str());
        m_center->params.overlayClientPath = Text::toUtf16(c.path);
        ::setenv("FAKE_OVERLAY_INIT_RESULT", c.initResult, 1);
        ::setenv("FAKE_OVERLAY_ID_RESULT", c.idResult, 1);
        EXPECT_EQ(constructionError().substr(0, c.error.size()), c.error);
        EXPECT_EQ(recorded(), c.events);
        const auto sent = m_center->waitForReports(++reports);
        ASSERT_EQ(sent.size(), reports);
        EXPECT_EQ(sent.back().folder, u"/games/sea");
        EXPECT_FALSE(sent.back().initResult);
        EXPECT_EQ(sent.back().errorCode, c.code);
        EXPECT_TRUE(sent.back().x64);
    }
}

TEST_F(OverlayClientTest, AStartedModuleKeepsItsIdUntilTheClientEnds)
{
    m_center->params.overlayClientPath = Text::toUtf16(FAKE_OVERLAY);
    m_center->params.graphicsApi = 4;
    m_center->params.overlayFlag = true;
    {
        ZUC::OverlayClient client(m_processor, u"/games/sea");
        EXPECT_EQ(client.overlayClientId(), 0x1122334455667788ull);
        EXPECT_EQ(client.prepareOverlay(), OverlayClientApi::Result::Ok);
        const auto sent = m_center->waitForReports(1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(sent[0].initResult);
        EXPECT_EQ(sent[0].errorCode, 0u);
        EXPECT_EQ(recorded(),
                  "init 04 00 00 00 00 04 00 00 00 01 pipe=bc7cd87e-88424cf3-pipe reserved=null logs=[]\n"
                  "id from 0\nprepare\n");
    }
    EXPECT_EQ(recorded(),
              "init 04 00 00 00 00 04 00 00 00 01 pipe=bc7cd87e-88424cf3-pipe reserved=null logs=[]\n"
              "id from 0\nprepare\ndeinit\nunload\n");
}

TEST(OverlayResultNameTest, KnownValuesHaveTheirNamesOthersTheirNumber)
{
    using OverlayClientApi::Result;
    EXPECT_EQ(Overlay::resultName(Result::Ok), "Ok");
    EXPECT_EQ(Overlay::resultName(Result::BlacklistedDLLsDetected), "BlacklistedDLLsDetected");
    EXPECT_EQ(Overlay::resultName(Result::Stopped), "Stopped");
    EXPECT_EQ(Overlay::resultName(static_cast<Result>(14)), "Unknown (14)");
    EXPECT_EQ(Overlay::resultName(static_cast<Result>(0xFFFFFFFFu)), "Unknown (4294967295)");
}

TEST(OverlayInitParamsTest, FieldsSitAtTheirOffsets)
{
    using OverlayClientApi::InitParams;
    EXPECT_EQ(offsetof(InitParams, pipeName), 4u);
    EXPECT_EQ(offsetof(InitParams, reserved), 12u);
    EXPECT_EQ(offsetof(InitParams, logsFolder), 20u);
    EXPECT_EQ(offsetof(InitParams, reservedByte), 28u);
    EXPECT_EQ(offsetof(InitParams, graphicsApi), 29u);
    EXPECT_EQ(offsetof(InitParams, overlayFlag), 33u);
}

} // namespace
