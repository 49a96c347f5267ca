#include "windowing/window_controller.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "cstdmf/tests/app_log_capture.h"
#include "window_fixture.h"

namespace OV::Windowing {
namespace {

using testing::Recorder;
using testing::ScriptedSwapChain;
using testing::WindowFixture;

size_t countText(const OVTest::AppLogCapture& log, std::string_view text)
{
    const auto records = log.records();
    return static_cast<size_t>(
        std::count_if(records.begin(), records.end(), [text](const auto& r) { return r.text == text; }));
}

TEST_F(WindowFixture, SchedulingWithoutSwapChainFails)
{
    OVTest::AppLogCapture log;
    EXPECT_FALSE(controller->scheduleModeChange(0));
    EXPECT_FALSE(controller->scheduleExclusiveFullscreen(0));
    EXPECT_FALSE(controller->changeScheduled());
    EXPECT_EQ(countText(log, "OV::Windowing::WindowController::scheduleModeChange: no swap chain attached\n"), 1u);
}

TEST_F(WindowFixture, ImmediateChangeRunsAtOnce)
{
    showWindowed();
    ScriptedSwapChain& chain = attachSwapChain();
    EXPECT_TRUE(controller->scheduleModeChange(0));
    ASSERT_EQ(chain.changes.size(), 1u);
    EXPECT_EQ(chain.changes[0].mode, WindowMode::WINDOWED);
    EXPECT_FALSE(controller->changeScheduled());
}

TEST_F(WindowFixture, ChangeScheduledWhileMinimisedWaitsForTheRestore)
{
    showWindowed();
    ScriptedSwapChain& chain = attachSwapChain();
    win32::ShowWindow(hwnd, win32::SW_MINIMIZE);
    window->pollGeometry();
    EXPECT_TRUE(controller->scheduleModeChange(0)) << "inactive: scheduled";
    chain.frame();
    chain.frame();
    EXPECT_TRUE(chain.changes.empty());

    win32::ShowWindow(hwnd, win32::SW_RESTORE);
    chain.frame();
    ASSERT_EQ(chain.changes.size(), 1u);
    EXPECT_FALSE(controller->changeScheduled());
}

TEST_F(WindowFixture, ExclusiveFullscreenWaitsForTheForeground)
{
    showWindowed();
    ScriptedSwapChain& chain = attachSwapChain();
    win32::testing::giveForegroundToOtherApplication();
    win32::testing::refuseForeground(2);
    EXPECT_TRUE(controller->scheduleExclusiveFullscreen(kDeferred));
    win32::testing::clearCalls();

    chain.frame();
    chain.frame();
    EXPECT_EQ(win32::testing::callsNamed("SetForegroundWindow").size(), 2u);
    EXPECT_TRUE(chain.changes.empty());
    chain.frame();
    EXPECT_EQ(win32::testing::callsNamed("SetForegroundWindow").size(), 3u);
    ASSERT_EQ(chain.changes.size(), 1u);
    EXPECT_EQ(chain.changes[0].mode, WindowMode::EXCLUSIVE_FULLSCREEN);
    EXPECT_EQ(controller->currentState().mode(), WindowMode::EXCLUSIVE_FULLSCREEN);
    EXPECT_FALSE(controller->pendingDisplayMode().isSet());
}

TEST_F(WindowFixture, LaterRequestWinsButTheFirstDisplayModeStays)
{
    showWindowed();
    ScriptedSwapChain& chain = attachSwapChain();
    chain.displayMode = DisplayMode{1280, 720, 60, 21};
    EXPECT_TRUE(controller->scheduleExclusiveFullscreen(kDeferred));
    chain.displayMode = DisplayMode{1920, 1080, 60, 21};
    EXPECT_TRUE(controller->scheduleModeChange(kDeferred | 1));
    EXPECT_EQ(controller->pendingMode(), WindowMode::WINDOWED);
    EXPECT_EQ(controller->pendingFlags(), kDeferred | 1);
    EXPECT_EQ(controller->pendingDisplayMode().width, 1280u);

    chain.frame();
    ASSERT_EQ(chain.changes.size(), 1u);
    EXPECT_EQ(chain.changes[0].mode, WindowMode::WINDOWED);
    EXPECT_EQ(chain.changes[0].flags, kDeferred | 1);
}

TEST_F(WindowFixture, FailedScheduledChangeIsLoggedOnceAndDropped)
{
    showWindowed();
    ScriptedSwapChain& chain = attachSwapChain();
    chain.applyResult = false;
    EXPECT_TRUE(controller->scheduleModeChange(kDeferred));
    OVTest::AppLogCapture log;
    chain.frame();
    chain.frame();
    EXPECT_EQ(chain.changes.size(), 1u);
    EXPECT_EQ(countText(log,
                        "OV::Windowing::WindowController::handleFrameStartingEvent: Scheduled mode change "
                        "failed!\n"),
              1u);
    EXPECT_FALSE(controller->changeScheduled());
}

// Pins the window's limits to the target while a change runs.
struct LimitsDuringChange {
    static void onStart(void* user, SwapChainInterface&, const ModeChangeStart&)
    {
        auto* self = static_cast<LimitsDuringChange*>(user);
        self->atStart = self->window->sizeLimits;
    }
    static void onReset(void* user, SwapChainInterface&, const bool&)
    {
        auto* self = static_cast<LimitsDuringChange*>(user);
        self->beforeReset = self->window->sizeLimits;
    }
    Window* window;
    SizeLimits atStart;
    SizeLimits beforeReset;
};

TEST_F(WindowFixture, WindowIsPinnedToTheTargetUntilTheReset)
{
    showWindowed();
    window->sizeLimits.minWidth = 1024;
    ScriptedSwapChain& chain = attachSwapChain();
    // Subscribed after the controller, so these see the controller's work.
    LimitsDuringChange seen{window.get(), {}, {}};
    chain.modeChangeStartingEvent.subscribe(&seen, &LimitsDuringChange::onStart);
    chain.deviceResetEvent.subscribe(&seen, &LimitsDuringChange::onReset);
    controller->borderlessState().placement = BorderlessMode::FULLSCREEN;
    EXPECT_TRUE(chain.applyModeNow(WindowMode::BORDERLESS, 0));

    EXPECT_EQ(seen.atStart.minWidth, 1920);
    EXPECT_EQ(seen.atStart.maxWidth, 1920);
    EXPECT_EQ(seen.atStart.minHeight, 1080);
    EXPECT_EQ(seen.atStart.maximizedX, 0);
    EXPECT_EQ(window->sizeLimits.minWidth, 1024) << "restored by the reset";
    EXPECT_EQ(window->sizeLimits.maxWidth, 0);
    EXPECT_FALSE(controller->resetting());
    EXPECT_EQ(controller->currentState().mode(), WindowMode::BORDERLESS);
    window->pollGeometry();
    EXPECT_EQ(window->clientRect, (Render::Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(window->flags, static_cast<WindowFlags>(Borderless | FixedSize));
}

TEST_F(WindowFixture, LeavingExclusiveFullscreenRestoresTheDisplayBeforePlacing)
{
    showWindowed();
    ScriptedSwapChain& chain = attachSwapChain();
    EXPECT_TRUE(chain.applyModeNow(chain.displayMode, 0));
    window->pollGeometry();
    controller->borderlessState().placement = BorderlessMode::WORKAREA_MAXIMIZED;
    win32::testing::clearCalls();
    EXPECT_TRUE(chain.applyModeNow(WindowMode::BORDERLESS, 0));

    const auto calls = win32::testing::calls();
    const auto restore =
        std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.name == "ChangeDisplaySettingsExW"; });
    ASSERT_NE(restore, calls.end());
    EXPECT_EQ(restore->args, (std::vector<int64_t>{0, 0, 0, 0x40000004, 0}));
    const auto lastPlacement =
        std::find_if(calls.rbegin(), calls.rend(), [](const auto& c) { return c.name == "SetWindowPos"; });
    ASSERT_NE(lastPlacement, calls.rend());
    EXPECT_LT(restore - calls.begin(), calls.rend() - lastPlacement - 1);
    EXPECT_FALSE(controller->restoreDisplay());
    window->pollGeometry();
    EXPECT_EQ(window->clientRect, (Render::Rect{0, 0, 1920, 1040}));
}

class FullscreenFocus : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        showWindowed();
        chain = &attachSwapChain();
        chain->applyModeNow(chain->displayMode, 0);
        window->pollGeometry();
        chain->frame();
        win32::testing::clearCalls();
    }
    ScriptedSwapChain* chain = nullptr;
};

TEST_F(FullscreenFocus, DeactivationMinimisesAndReactivationReEnters)
{
    win32::testing::giveForegroundToOtherApplication();
    EXPECT_EQ(controller->fullscreenState().focus, FullscreenFocusState::DEFOCUSING);
    chain->frame();
    EXPECT_EQ(controller->fullscreenState().focus, FullscreenFocusState::DEFOCUSED);
    EXPECT_EQ(win32::IsIconic(hwnd), 1);
    EXPECT_EQ(chain->exclusivePresentationCalls, (std::vector<bool>{false}));
    EXPECT_EQ(win32::testing::callsNamed("ChangeDisplaySettingsExW").size(), 1u);

    win32::SetForegroundWindow(hwnd);
    win32::ShowWindow(hwnd, win32::SW_RESTORE);
    EXPECT_EQ(controller->fullscreenState().focus, FullscreenFocusState::REFOCUSING);
    chain->frame();
    EXPECT_EQ(controller->fullscreenState().focus, FullscreenFocusState::FOCUSED);
    EXPECT_EQ(chain->exclusivePresentationCalls, (std::vector<bool>{false, true}));
    EXPECT_EQ(win32::IsIconic(hwnd), 0);
}

TEST_F(FullscreenFocus, FailedReEntryStaysMinimised)
{
    win32::testing::giveForegroundToOtherApplication();
    chain->frame();
    chain->exclusivePresentationResult = false;
    win32::SetForegroundWindow(hwnd);
    win32::ShowWindow(hwnd, win32::SW_RESTORE);
    OVTest::AppLogCapture log;
    chain->frame();
    EXPECT_EQ(countText(log,
                        "OV::Windowing::FullscreenState::onFrameStarted: failed to perform exclusive "
                        "fullscreen refocus... defocusing!\n"),
              1u);
    EXPECT_EQ(controller->fullscreenState().focus, FullscreenFocusState::DEFOCUSED);
    EXPECT_EQ(win32::IsIconic(hwnd), 1);
}

TEST_F(FullscreenFocus, ActivationWhileBusyChangesNothing)
{
    FullscreenState& state = controller->fullscreenState();
    state.busy = true;
    state.onActivation(*window, false, true);
    EXPECT_EQ(state.focus, FullscreenFocusState::FOCUSED);
    state.busy = false;
    state.onActivation(*window, false, true);
    EXPECT_EQ(state.focus, FullscreenFocusState::DEFOCUSING);
}

TEST_F(FullscreenFocus, UnexpectedLossOfExclusivityIsRaised)
{
    Recorder losses(controller->fullscreenExclusivityLossEvent);
    chain->exclusiveOutput = false;
    chain->frame();
    EXPECT_EQ(losses.values.size(), 1u);
}

TEST_F(WindowFixture, GeometryChangesReachMonitorAndClientAreaEvents)
{
    Recorder monitors(controller->monitorIndexChangedEvent);
    Recorder areas(controller->clientAreaChangedEvent);
    showWindowed();
    ASSERT_EQ(monitors.values.size(), 1u);
    EXPECT_EQ(monitors.values[0], 0);
    ASSERT_EQ(areas.values.size(), 1u);
    EXPECT_TRUE(areas.values[0].final);
    EXPECT_EQ(controller->windowedState().windowedRect, (Render::Rect{100, 100, 1380, 820}));
    EXPECT_EQ(controller->windowedState().monitorIndex, 0);
}

TEST_F(WindowFixture, SetWindowedClientSizeCentresAndNeverAppliesAtOnceWhenWindowed)
{
    showWindowed();
    ScriptedSwapChain& chain = attachSwapChain();
    controller->setWindowedClientSize(1280, 720);
    EXPECT_EQ(controller->windowedState().windowedRect, (Render::Rect{320, 171, 1600, 891}));
    EXPECT_TRUE(chain.changes.empty());
    EXPECT_TRUE(controller->changeScheduled());
    EXPECT_EQ(controller->pendingFlags(), kDeferred);
}

} // namespace
} // namespace OV::Windowing

namespace OV::Windowing {
namespace {

using testing::Recorder;
using testing::WindowFixture;

TEST_F(WindowFixture, DisplayChangeReschedulesBorderlessAndRereadsModes)
{
    showWindowed();
    ScriptedSwapChain& chain = attachSwapChain();
    chain.applyModeNow(WindowMode::BORDERLESS, 0);
    win32::testing::announceDisplayChange();
    EXPECT_FALSE(controller->changeScheduled()) << "nothing changed";
    EXPECT_EQ(chain.displayModeRefreshes, 1);

    auto monitors = win32::testing::monitors();
    monitors[0].rect = win32::RECT{0, 0, 2560, 1440};
    win32::testing::setMonitors(monitors);
    win32::testing::announceDisplayChange();
    EXPECT_TRUE(controller->changeScheduled());
    EXPECT_EQ(controller->pendingMode(), WindowMode::BORDERLESS);
    EXPECT_EQ(controller->pendingFlags(), kDeferred);
    EXPECT_EQ(chain.displayModeRefreshes, 2);
}

TEST_F(WindowFixture, WorkAreaChangeReschedulesAWorkAreaMaximisedWindow)
{
    showWindowed();
    ScriptedSwapChain& chain = attachSwapChain();
    controller->borderlessState().placement = BorderlessMode::WORKAREA_MAXIMIZED;
    chain.applyModeNow(WindowMode::BORDERLESS, 0);
    window->pollGeometry();
    controller->monitorTracker().refresh();

    auto monitors = win32::testing::monitors();
    monitors[0].work = win32::RECT{0, 0, 1920, 1000};
    win32::testing::setMonitors(monitors);
    win32::testing::announceWorkAreaChange();
    EXPECT_TRUE(controller->changeScheduled());
    chain.frame(); // the device check after the last change allows frames again
    chain.frame();
    window->pollGeometry();
    EXPECT_EQ(window->clientRect, (Render::Rect{0, 0, 1920, 1000}));
}

TEST_F(WindowFixture, ReleasedSwapChainIsForgotten)
{
    Recorder attached(controller->swapChainAttachedEvent);
    Recorder applied(controller->modeAppliedEvent);
    showWindowed();
    ScriptedSwapChain& chain = attachSwapChain();
    chain.deviceApiEvent.raise(chain, 2);
    EXPECT_EQ(controller->deviceApi(), 2);
    ASSERT_EQ(attached.values.size(), 1u);
    EXPECT_EQ(attached.values[0], &chain);
    EXPECT_EQ(chain.controller(), controller.get());

    chain.applyModeNow(WindowMode::WINDOWED, 0);
    ASSERT_EQ(applied.values.size(), 1u);
    EXPECT_EQ(controller->lastClientRect(), controller->clientRectOnScreen());
    EXPECT_EQ(controller->lastNonWindowedMode(), WindowMode::BORDERLESS);

    swapChain.reset();
    EXPECT_EQ(controller->swapChain(), nullptr);
    OVTest::AppLogCapture log;
    EXPECT_FALSE(controller->scheduleModeChange(0));
}

TEST_F(WindowFixture, SessionLockDefersChangesToTheFrameStart)
{
    showWindowed();
    ScriptedSwapChain& chain = attachSwapChain();
    win32::testing::announceSessionLock(true);
    EXPECT_TRUE(controller->scheduleModeChange(0));
    EXPECT_TRUE(chain.changes.empty());
    chain.frame();
    EXPECT_EQ(chain.changes.size(), 1u);
}

TEST_F(WindowFixture, SetModeMonitorRaisesOnlyForANewMonitor)
{
    Recorder monitors(controller->monitorIndexChangedEvent);
    EXPECT_TRUE(controller->setModeMonitor(WindowMode::BORDERLESS, 0));
    EXPECT_TRUE(controller->setModeMonitor(WindowMode::BORDERLESS, 0));
    EXPECT_EQ(monitors.values, std::vector<int32_t>{0});
    EXPECT_EQ(controller->borderlessState().monitorIndex, 0);
}

} // namespace
} // namespace OV::Windowing

namespace OV::Windowing {
namespace {

using testing::WindowFixture;

class TwoMonitorWindow : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        win32::testing::setMonitors({
            {win32::RECT{0, 0, 1920, 1080}, win32::RECT{0, 0, 1920, 1040}, win32::MONITORINFOF_PRIMARY, u"A"},
            {win32::RECT{1920, 0, 3840, 1200}, win32::RECT{1920, 0, 3840, 1200}, 0, u"B"},
        });
        testing::fillMonitors(controller->monitorTracker());
        showWindowed({2000, 100, 2800, 700});
        win32::testing::setCursorPos({100, 100});
        win32::testing::clearCalls();
    }
};

TEST_F(TwoMonitorWindow, ForcingTheForegroundAttachesInputAndCentresTheCursor)
{
    win32::testing::giveForegroundToOtherApplication();
    window->bringToForeground();
    const auto attaches = win32::testing::callsNamed("AttachThreadInput");
    ASSERT_EQ(attaches.size(), 2u);
    EXPECT_EQ(attaches[0].args[2], 1);
    EXPECT_EQ(attaches[1].args[2], 0);
    EXPECT_EQ(win32::testing::callsNamed("BringWindowToTop").size(), 1u);
    EXPECT_EQ(win32::GetForegroundWindow(), hwnd);
    win32::POINT cursor;
    win32::GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 2880);
    EXPECT_EQ(cursor.y, 600);

    win32::testing::clearCalls();
    window->bringToForeground();
    EXPECT_TRUE(win32::testing::calls().empty()) << "already in front";
}

TEST_F(TwoMonitorWindow, CursorIsCentredOnlyOnANonPrimaryMonitor)
{
    controller->centreCursorOnWindowMonitor();
    win32::POINT cursor;
    win32::GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 2880);

    showWindowed({100, 100, 900, 700});
    win32::testing::setCursorPos({3000, 100});
    win32::testing::clearCalls();
    controller->centreCursorOnWindowMonitor();
    EXPECT_TRUE(win32::testing::callsNamed("SetCursorPos").empty());
    EXPECT_EQ(controller->windowBitsPerPixel(), 32);
    EXPECT_EQ(controller->desktopBitsPerPixel(), 32);
}

TEST_F(TwoMonitorWindow, WindowedPlacementIsTheAdjustedRectangle)
{
    EXPECT_TRUE(controller->setWindowedPlacement({2000, 100, 2800, 700}));
    const auto placements = win32::testing::callsNamed("SetWindowPlacement");
    ASSERT_EQ(placements.size(), 1u);
    EXPECT_EQ(placements[0].args,
              (std::vector<int64_t>{placements[0].args[0], win32::SW_SHOWNORMAL, 1992, 69, 2808, 708}));
}

} // namespace
} // namespace OV::Windowing
