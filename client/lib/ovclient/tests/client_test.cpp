#include "ovclient/client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "cstdmf/log_settings.h"
#include "cstdmf/tests/scoped_capture.h"
#include "ovapp/app.h"
#include "ovclient/device_app.h"
#include "ovclient/main_window_proc.h"
#include "ovclient/platform_startup.h"
#include "pyscript/tests/script_harness.h"
#include "resmgr/xml_section.h"
#include "win32/win32.h"
#include "windowing/win32_window.h"
#include "windowing/window_controller.h"
#include "winsync/perf_clock.h"

namespace OV {
namespace {

// The application with the client module over a simulated clock, and the
// main window with the client's procedure.
class ClientShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        win32::testing::reset();
        win32::WNDCLASSW windowClass;
        windowClass.lpfnWndProc = &mainWindowProc;
        windowClass.className = u"App";
        win32::RegisterClassW(windowClass);
        AppTiming timing;
        timing.clock = &clock;
        timing.sleep = [this](uint32_t ms) { clock.advance(static_cast<int64_t>(ms) * 10'000); };
        app = std::make_unique<App>(
            AppOptions{}, "client", DataSectionPtr(),
            [](App& owner) { return std::make_unique<Client>(owner, TaskGroupFactory()); }, App::DeviceFactory(),
            timing);
        hwnd = win32::CreateWindowExW(0, u"App", u"seaclient", 0, 0, 0, 1280, 720);
        ASSERT_EQ(mainWindowHandle(), hwnd) << "WM_CREATE names the main window";
        while (win32::PeekMessageW(&ignored, nullptr, 0, 0, win32::PM_REMOVE)) {
        }
    }
    void TearDown() override
    {
        app.reset();
        mainWindowHandle() = nullptr;
        win32::testing::reset();
    }

    Client& client() { return *Client::instance(); }
    // The next posted message of the thread, or WM_NULL (0) for none.
    win32::MSG nextMessage()
    {
        win32::MSG msg;
        if (!win32::PeekMessageW(&msg, nullptr, 0, 0, win32::PM_REMOVE)) {
            return {};
        }
        return msg;
    }

    WinSync::SimulatedClock clock{0};
    std::unique_ptr<App> app;
    win32::HWND hwnd = nullptr;
    win32::MSG ignored;
};

struct CountingQuitRequest final : IQuitRequest {
    void requestQuit() override { App::instance()->quitPending = true; }
    void handleQuit() override { ++handled; }
    int handled = 0;
};

TEST_F(ClientShell, ClosingAsksTheQuitRequestUnlessARestartWaits)
{
    auto request = std::make_unique<CountingQuitRequest>();
    CountingQuitRequest* installed = request.get();
    app->setQuitRequest(std::move(request));
    EXPECT_EQ(win32::SendMessageW(hwnd, win32::WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(app->quitPending);
    EXPECT_FALSE(app->quitForced.load());
    EXPECT_TRUE(win32::IsWindow(hwnd)) << "the window is never destroyed on close";
    app->update(true);
    EXPECT_EQ(installed->handled, 1);
    EXPECT_FALSE(app->quitPending);

    app->restartRequested = true;
    win32::SendMessageW(hwnd, win32::WM_CLOSE, 0, 0);
    EXPECT_TRUE(app->quitForced.load());
    EXPECT_FALSE(app->quitPending);
}

TEST_F(ClientShell, ClosingWithoutAQuitRequestEndsTheLoop)
{
    win32::SendMessageW(hwnd, win32::WM_CLOSE, 0, 0);
    EXPECT_TRUE(app->quitForced.load());
}

TEST_F(ClientShell, DestroyingTheWindowForcesTheQuitAndPostsQuitZero)
{
    win32::SendMessageW(hwnd, win32::WM_DESTROY, 0, 0);
    EXPECT_TRUE(app->quitForced.load());
    const win32::MSG quit = nextMessage();
    EXPECT_EQ(quit.message, win32::WM_QUIT);
    EXPECT_EQ(quit.wParam, 0u);
}

TEST_F(ClientShell, TheProcedureAnswersTheMessagesItOwns)
{
    struct Case {
        uint32_t message;
        win32::WPARAM wParam;
        win32::LRESULT result;
    };
    const Case cases[] = {
        {win32::WM_SYSKEYUP, win32::VK_MENU, 1}, // no menu activation
        {win32::WM_SYSKEYUP, 0x79, 1},           // F10
        {0x007B, 0, 1},                          // WM_CONTEXTMENU: no context menu
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win32::SendMessageW(hwnd, c.message, c.wParam, 0), c.result) << c.message << " " << c.wParam;
    }
}

TEST_F(ClientShell, ExitOnlyLogsAndPostsAClose)
{
    Logging::testing::ScopedCapture capture;
    client().exit();
    EXPECT_EQ(capture.matching("Quitting app")[0].text, "Quitting app\n");
    EXPECT_EQ(capture.matching("Quitting app")[0].level, Logging::Level::Info);
    EXPECT_FALSE(app->quitForced.load());
    const win32::MSG close = nextMessage();
    EXPECT_EQ(close.message, win32::WM_CLOSE);
    EXPECT_EQ(close.hwnd, hwnd);
}

TEST_F(ClientShell, TheFrameDescriptionCarriesTheGamePassesAndTheDrawMode)
{
    FrameDescription description;
    client().drawParams(description, true);
    EXPECT_EQ(description.passMask, 0x5081Fu);
    EXPECT_EQ(description.mode, 4u);
    EXPECT_EQ(description.stages, 5u);
    client().drawParams(description, false);
    EXPECT_EQ(description.mode, 5u);
}

TEST_F(ClientShell, GameTimeFollowsTheClockOverTheSpeedDivisor)
{
    FrameStatistics stats;
    stats.lastTimeCounter = static_cast<uint64_t>(clock.counter());
    stats.pendingTime = 0.5;
    clock.advance(1'000'000); // 0.1 s
    client().updateTime(stats);
    EXPECT_FLOAT_EQ(stats.dt, 0.1f);
    EXPECT_FLOAT_EQ(stats.gameDt, 0.6f) << "the pending time joins the next step";
    EXPECT_EQ(stats.pendingTime, 0.0);

    client().gameSpeedDivisor = 2.f;
    clock.advance(1'000'000);
    client().updateTime(stats);
    EXPECT_FLOAT_EQ(stats.gameDt, 0.05f);
    EXPECT_NEAR(stats.gameTime, 0.65, 1e-6);

    // Two updates within one counter tick give no step: that frame runs no
    // update.
    client().updateTime(stats);
    EXPECT_EQ(stats.dt, 0.f);
}

TEST_F(ClientShell, TheQuitFunctionsOfTheScripts)
{
    ASSERT_EQ(ScriptHarness::run("import Orvane\n"
                                 "asked = []\n"
                                 "Orvane.setQuitMessageBoxHandler(lambda: asked.append(1))\n"),
              "");
    ASSERT_NE(app->quitRequest(), nullptr);
    win32::SendMessageW(hwnd, win32::WM_CLOSE, 0, 0);
    EXPECT_TRUE(app->quitPending);
    app->update(true);
    EXPECT_EQ(ScriptHarness::eval("len(asked)"), "1");

    ASSERT_EQ(ScriptHarness::run("Orvane.restartGame()"), "");
    EXPECT_TRUE(app->restartRequested);
    EXPECT_EQ(nextMessage().message, win32::WM_CLOSE);
    ASSERT_EQ(ScriptHarness::run("Orvane.quit()"), "");
    EXPECT_FALSE(app->restartRequested);
    EXPECT_EQ(nextMessage().message, win32::WM_CLOSE);

    ASSERT_EQ(ScriptHarness::run("Orvane.forceQuit()"), "");
    EXPECT_TRUE(app->quitForced.load());
    EXPECT_EQ(app->quitRequest(), nullptr);
}

TEST(ScriptsConfig, SaysWhetherTheClientStartsWithoutAServer)
{
    std::istringstream text(
        "<scripts_config.xml><server><online>false</online></server>"
        "<space>spaces/00_CO_ocean</space></scripts_config.xml>");
    const DataSectionPtr offline = XMLSection::createFromStream("scripts_config.xml", text);
    ClientGlobals globals;
    applyScriptsConfig(offline, globals);
    EXPECT_TRUE(globals.offline);
    EXPECT_EQ(globals.offlineSpace, "spaces/00_CO_ocean");

    // The command line's values stay; without a configuration nothing
    // changes.
    ClientGlobals fromCommandLine;
    fromCommandLine.offlineSpace = "spaces/other";
    applyScriptsConfig(offline, fromCommandLine);
    EXPECT_EQ(fromCommandLine.offlineSpace, "spaces/other");
    ClientGlobals untouched;
    applyScriptsConfig(nullptr, untouched);
    EXPECT_FALSE(untouched.offline);

    std::istringstream onlineText("<scripts_config.xml></scripts_config.xml>");
    ClientGlobals online;
    applyScriptsConfig(XMLSection::createFromStream("scripts_config.xml", onlineText), online);
    EXPECT_FALSE(online.offline) << "online unless the configuration says otherwise";
}

TEST(DeviceStartup, GammaIsHeldToTheDisplayRange)
{
    EXPECT_FLOAT_EQ(deviceGamma(0.5f), 0.7f);
    EXPECT_FLOAT_EQ(deviceGamma(2.0f), 1.8f);
    EXPECT_FLOAT_EQ(deviceGamma(1.2f), 1.2f);
}

TEST(DeviceStartup, AnUnsetWindowIsCentredInTheWorkAreaAndNeverSmall)
{
    DevicePreferences preferences;
    centreUnsetWindowedPosition(preferences, {0, 0, 1920, 1040});
    EXPECT_EQ(preferences.windowedPositionX, 320);
    EXPECT_EQ(preferences.windowedPositionY, 160);

    // A stored position stays.
    preferences.windowedPositionX = 10;
    preferences.windowedPositionY = 20;
    centreUnsetWindowedPosition(preferences, {0, 0, 1920, 1040});
    EXPECT_EQ(preferences.windowedPositionX, 10);

    preferences.windowedWidth = 800;
    preferences.windowedHeight = 600;
    EXPECT_EQ(windowedClientRect(preferences), (Render::Rect{10, 20, 1290, 740}));
}

// Passes the fatal report on to standard error, where the death test reads.
struct ReportToStderr final : Logging::CriticalMessageCallback {
    void handleCritical(const char* report) override { std::fprintf(stderr, "critical: %s\n", report); }
};

int startAFailingDevice()
{
    Logging::testing::ScopedCapture capture;
    static ReportToStderr report;
    Logging::logSettings().criticalCallbacks.push_back(&report);
    win32::testing::reset();
    win32::WNDCLASSW windowClass;
    windowClass.lpfnWndProc = &mainWindowProc;
    windowClass.className = u"App";
    win32::RegisterClassW(windowClass);
    Windowing::Win32Window window;
    const auto controller = Windowing::WindowController::create(window);
    window.setHandle(win32::CreateWindowExW(0, u"App", u"seaclient", 0, 0, 0, 1280, 720));
    win32::testing::setMessageBoxResponder([&capture](std::u16string_view text, std::u16string_view caption, uint32_t) {
        for (const auto& record : capture.matching("device creation with")) {
            std::fprintf(stderr, "%s", record.text.c_str());
        }
        std::fprintf(stderr, "box: %s | %s\n", std::string(text.begin(), text.end()).c_str(),
                     std::string(caption.begin(), caption.end()).c_str());
        return win32::IDOK;
    });
    App app(AppOptions{}, "client", DataSectionPtr(),
            [](App& owner) { return std::make_unique<Client>(owner, TaskGroupFactory()); });
    LocalPreferences preferences;
    preferences.root = LocalPreferences::instance().root;
    DeviceApp device(app, *controller, preferences, [] { return false; });
    device.init();
    return 0;
}

TEST(DeviceStartupDeathTest, AFailingDeviceSaysSoAndEndsTheStart)
{
    EXPECT_DEATH(startAFailingDevice(),
                 "DeviceApp: device creation with Null render device FAILED\n"
                 "box: IDS_INITIALIZATION_FAILED_SYSTEM_REQUIREMENTS_MISMATCH \\| Error\n"
                 "(.|\n)*DeviceApp: device creation failed.");
}

} // namespace
} // namespace OV
