#include "windowing/win32_window.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "cstdmf/tests/app_log_capture.h"
#include "window_fixture.h"
#include "winsync/perf_clock.h"

namespace OV::Windowing {
namespace {

using testing::Recorder;
using testing::WindowFixture;

TEST(WindowStyleTest, StyleFollowsTheFlags)
{
    struct Case {
        WindowFlags flags;
        uint32_t style;
        uint32_t exStyle;
    };
    const Case cases[] = {
        {Borderless, 0x94000000, 0},
        {FixedSize, 0x14C80000, 0},
        {0, 0x14CF0000, 0x100},
        {Borderless | FixedSize, 0x94000000, 0},
        {Minimized, 0x14CF0000 | 0x20000000, 0x100},
        {Maximized, 0x14CF0000 | 0x01000000, 0x100},
        {Hidden, 0x04CF0000, 0x100},
        {Hidden | Borderless | Maximized, 0x85000000, 0},
    };
    for (const Case& c : cases) {
        const WindowStyle style = windowStyleForFlags(c.flags);
        EXPECT_EQ(style.style, c.style) << "flags " << c.flags;
        EXPECT_EQ(style.exStyle, c.exStyle) << "flags " << c.flags;
    }
}

TEST_F(WindowFixture, FirstShowUsesTheStartCommandThenShowsNormally)
{
    Recorder dpi(window->dpiChangeEvent);
    window->setShowCommand(win32::SW_SHOWMAXIMIZED);
    Render::Rect rect{100, 100, 1380, 820};
    window->applyWindowGeometry(rect, 0, false);

    const auto shows = win32::testing::callsNamed("ShowWindow");
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0].args[1], win32::SW_SHOWMAXIMIZED);
    EXPECT_EQ(shows[1].args[1], win32::SW_SHOWNORMAL);
    EXPECT_EQ(dpi.values.size(), 1u);
    EXPECT_TRUE(window->shown());
    EXPECT_TRUE(win32::testing::callsNamed("SetWindowLongW").empty());
    EXPECT_EQ(win32::IsWindowVisible(hwnd), 1);
    EXPECT_EQ(window->flags & Hidden, 0u);

    // Later shows do not repeat the start command.
    win32::testing::clearCalls();
    rect = {};
    window->applyWindowGeometry(rect, Hidden, false);
    rect = {};
    window->applyWindowGeometry(rect, 0, false);
    EXPECT_EQ(dpi.values.size(), 1u);
    EXPECT_EQ(win32::testing::callsNamed("ShowWindow").back().args[1], win32::SW_SHOWNORMAL);
}

TEST_F(WindowFixture, ShownWindowHasTheRequestedClientArea)
{
    showWindowed();
    EXPECT_EQ(window->clientRect, (Render::Rect{100, 100, 1380, 820}));
    EXPECT_EQ(clientAreaOnScreen(hwnd), (Render::Rect{100, 100, 1380, 820}));
}

TEST_F(WindowFixture, ToggleOfMaximizedKeepsTheStyleAndSendsSysCommand)
{
    showWindowed();
    win32::testing::clearCalls();
    Render::Rect rect = window->clientRect;
    window->applyWindowGeometry(rect, Maximized, false);

    EXPECT_TRUE(win32::testing::callsNamed("SetWindowLongW").empty());
    const auto sends = win32::testing::callsNamed("SendMessageW");
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].args[1], win32::WM_SYSCOMMAND);
    EXPECT_EQ(static_cast<win32::WPARAM>(sends[0].args[2]), win32::SC_MAXIMIZE);
    EXPECT_EQ(win32::IsZoomed(hwnd), 1);
    EXPECT_NE(window->flags & Maximized, 0u);
}

TEST_F(WindowFixture, MinimizeRequestMakesNoSetWindowPos)
{
    showWindowed();
    win32::testing::clearCalls();
    Render::Rect rect{200, 200, 800, 600};
    window->applyWindowGeometry(rect, Minimized, false);

    EXPECT_TRUE(win32::testing::callsNamed("SetWindowPos").empty());
    const auto sends = win32::testing::callsNamed("SendMessageW");
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(static_cast<win32::WPARAM>(sends[0].args[2]), win32::SC_MINIMIZE);
    EXPECT_EQ(win32::IsIconic(hwnd), 1);
}

TEST_F(WindowFixture, BorderlessRequestRewritesTheStyle)
{
    showWindowed();
    win32::testing::clearCalls();
    Render::Rect rect{0, 0, 1920, 1080};
    window->applyWindowGeometry(rect, Borderless | FixedSize, false);

    const auto styles = win32::testing::callsNamed("SetWindowLongW");
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(styles[0].args[2], 0x94000000);
    const auto positions = win32::testing::callsNamed("SetWindowPos");
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0].args[6], win32::SWP_FRAMECHANGED);
    window->pollGeometry();
    EXPECT_EQ(window->clientRect, rect);
}

TEST_F(WindowFixture, ClientAreaMismatchIsLoggedUnlessTheRequestWasUndefined)
{
    showWindowed();
    const Render::Rect tracked = window->clientRect;
    struct Case {
        bool undefinedRequest;
        size_t errors;
    };
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        win32::testing::moveWindowOutside(hwnd, win32::RECT{300, 300, 900, 700});
        win32::testing::clearCalls();
        OVTest::AppLogCapture log;
        Render::Rect rect = c.undefinedRequest ? Render::Rect{} : tracked;
        window->applyWindowGeometry(rect, window->flags, false);

        EXPECT_EQ(rect, tracked);
        size_t errors = 0;
        for (const auto& record : log.records()) {
            if (record.level == Logging::Level::Error &&
                record.text == "OV::Windowing::Win32Window::applyWindowGeometry: tracked client area mismatch") {
                EXPECT_EQ(record.category, "Other");
                ++errors;
            }
        }
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(win32::testing::callsNamed("SetWindowPos").size(), 1u);
        EXPECT_EQ(clientAreaOnScreen(hwnd), tracked);
    }
}

TEST_F(WindowFixture, UnchangedRequestDoesNothing)
{
    showWindowed();
    win32::testing::clearCalls();
    Render::Rect rect;
    window->applyWindowGeometry(rect, window->flags, false);
    EXPECT_TRUE(win32::testing::callsNamed("SetWindowPos").empty());
    EXPECT_TRUE(win32::testing::callsNamed("ShowWindow").empty());
}

TEST_F(WindowFixture, SizeMoveLoopReportsTheStartRectangleUntilItEnds)
{
    showWindowed();
    Recorder changes(window->geometryChangedEvent);
    const Render::Rect start = window->clientRect;

    win32::testing::beginSizeMove(hwnd);
    win32::testing::sizeMoveTo(hwnd, win32::RECT{150, 150, 1430, 870});
    EXPECT_TRUE(window->pollGeometry());
    win32::testing::sizeMoveTo(hwnd, win32::RECT{200, 180, 1480, 900});
    EXPECT_TRUE(window->pollGeometry());
    win32::testing::endSizeMove(hwnd);
    EXPECT_FALSE(window->pollGeometry());
    EXPECT_FALSE(window->pollGeometry());

    ASSERT_EQ(changes.values.size(), 3u);
    EXPECT_EQ(changes.values[0].previous, start);
    EXPECT_EQ(changes.values[0].current, (Render::Rect{150, 150, 1430, 870}));
    EXPECT_FALSE(changes.values[0].final);
    EXPECT_EQ(changes.values[1].previous, start);
    EXPECT_FALSE(changes.values[1].final);
    EXPECT_TRUE(changes.values[2].final);
    EXPECT_EQ(changes.values[2].current, (Render::Rect{200, 180, 1480, 900}));
}

TEST_F(WindowFixture, TimerRaisesOnlyInsideTheSizeMoveLoop)
{
    WinSync::SimulatedClock clock;
    win32::testing::setClock(&clock);
    showWindowed();
    Recorder timers(window->sizeMoveTimerEvent);
    win32::SetTimer(hwnd, 7, 10);

    const auto pump = [] {
        win32::MSG msg;
        while (win32::PeekMessageW(&msg, nullptr, 0, 0, win32::PM_REMOVE) != 0) {
            win32::DispatchMessageW(&msg);
        }
    };
    clock.advanceMilliseconds(10);
    pump();
    EXPECT_TRUE(timers.values.empty());

    win32::testing::beginSizeMove(hwnd);
    pump();
    EXPECT_TRUE(timers.values.empty()) << "not due yet";
    clock.advanceMilliseconds(10);
    pump();
    ASSERT_EQ(timers.values.size(), 1u);
    EXPECT_EQ(timers.values[0], 7u);
    win32::testing::endSizeMove(hwnd);
}

TEST_F(WindowFixture, IconicWindowIsReportedMinimizedOnce)
{
    showWindowed();
    Recorder activations(window->activationEvent);
    Recorder flags(window->flagsChangedEvent);
    win32::ShowWindow(hwnd, win32::SW_MINIMIZE);
    activations.values.clear();
    flags.values.clear();
    window->flags &= ~static_cast<WindowFlags>(Minimized);
    window->pollGeometry();
    window->pollGeometry();
    ASSERT_EQ(activations.values.size(), 1u);
    EXPECT_EQ(activations.values[0].active, 0);
    EXPECT_EQ(activations.values[0].minimized, 1);
    EXPECT_EQ(flags.values.size(), 1u);
}

TEST_F(WindowFixture, SizeMessagesSetFlagsAndReportActivation)
{
    Recorder activations(window->activationEvent);
    struct Case {
        win32::WPARAM kind;
        win32::LPARAM lParam;
        WindowFlags before;
        WindowFlags after;
        uint8_t active;
        uint8_t minimized;
    };
    const Case cases[] = {
        {win32::SIZE_RESTORED, 0x01000100, Maximized | Minimized, 0, 1, 0},
        {win32::SIZE_MINIMIZED, 0, 0, Minimized, 1, 1},
        {win32::SIZE_MAXIMIZED, 0x01000100, Minimized, Maximized, 1, 0},
        {win32::SIZE_MAXHIDE, 0, Borderless, Borderless, 0, 1},
        {win32::SIZE_MAXSHOW, 5, Borderless, Borderless, 1, 0},
    };
    for (const Case& c : cases) {
        window->flags = c.before;
        activations.values.clear();
        win32::WPARAM wParam = c.kind;
        win32::LPARAM lParam = c.lParam;
        EXPECT_FALSE(window->handleMessage(hwnd, win32::WM_SIZE, wParam, lParam));
        EXPECT_EQ(window->flags, c.after) << "kind " << c.kind;
        ASSERT_EQ(activations.values.size(), 1u);
        EXPECT_EQ(activations.values[0].active, c.active) << "kind " << c.kind;
        EXPECT_EQ(activations.values[0].minimized, c.minimized) << "kind " << c.kind;
    }
}

TEST_F(WindowFixture, MinMaxInfoFollowsTheLimits)
{
    showWindowed();
    window->sizeLimits.minWidth = 1024;
    window->sizeLimits.minHeight = 600;
    win32::MINMAXINFO info;
    info.ptMaxPosition = {-7, -7};
    win32::WPARAM wParam = 0;
    win32::LPARAM lParam = reinterpret_cast<win32::LPARAM>(&info);
    window->handleMessage(hwnd, win32::WM_GETMINMAXINFO, wParam, lParam);
    EXPECT_EQ(info.ptMinTrackSize.x, 1024 + 16);
    EXPECT_EQ(info.ptMinTrackSize.y, 600 + 39);
    EXPECT_EQ(info.ptMaxTrackSize.x, 0);
    EXPECT_EQ(info.ptMaxPosition.x, -7) << "unset maximised position stays the system's";
    EXPECT_EQ(info.ptMaxPosition.y, -7);

    window->sizeLimits.maximizedX = 5;
    window->sizeLimits.maxWidth = 800;
    window->handleMessage(hwnd, win32::WM_GETMINMAXINFO, wParam, lParam);
    EXPECT_EQ(info.ptMinTrackSize.x, 800 + 16) << "minimum lowered to the maximum";
    EXPECT_EQ(info.ptMaxTrackSize.x, 800 + 16);
    EXPECT_EQ(info.ptMaxPosition.x, 5);
    EXPECT_EQ(info.ptMaxPosition.y, -7);
}

TEST_F(WindowFixture, MessagesRaiseTheirEvents)
{
    Recorder focus(window->focusEvent);
    Recorder locks(window->sessionLockEvent);
    Recorder display(window->displayChangeEvent);
    Recorder workArea(window->workAreaChangeEvent);
    win32::testing::announceSessionLock(true);
    win32::testing::announceSessionLock(false);
    win32::testing::announceDisplayChange();
    win32::testing::announceWorkAreaChange();
    win32::WPARAM wParam = 0x1234;
    win32::LPARAM lParam = 0;
    window->handleMessage(hwnd, win32::WM_SETTINGCHANGE, wParam, lParam);
    wParam = win32::WA_INACTIVE;
    window->handleMessage(hwnd, win32::WM_ACTIVATE, wParam, lParam);

    EXPECT_EQ(locks.values, (std::vector<bool>{true, false}));
    EXPECT_EQ(display.values.size(), 1u);
    EXPECT_EQ(workArea.values.size(), 1u);
    EXPECT_EQ(focus.values, (std::vector<bool>{false}));
}

TEST_F(WindowFixture, DpiFollowsTheOptionalFunctions)
{
    EXPECT_FLOAT_EQ(window->dpiInfo().scale, 1.0f);
    EXPECT_EQ(window->dpiInfo().rawDpi, 0);
    auto monitors = win32::testing::monitors();
    monitors[0].dpi = 144;
    monitors[0].rawDpi = 163;
    win32::testing::setMonitors(monitors);
    win32::DpiFunctions functions;
    functions.getDpiForMonitor = &win32::systemGetDpiForMonitor;
    functions.adjustWindowRectExForDpi = &win32::systemAdjustWindowRectExForDpi;
    win32::testing::setDpiFunctions(functions);
    EXPECT_FLOAT_EQ(window->dpiInfo().scale, 1.5f);
    EXPECT_EQ(window->dpiInfo().rawDpi, 163);

    Render::Rect rect{0, 0, 100, 100};
    adjustClientRectForWindowDpi(rect, 0x14CF0000, 0x100, hwnd);
    EXPECT_EQ(rect, (Render::Rect{-12, -47, 112, 112}));
}

} // namespace
} // namespace OV::Windowing

namespace OV::Windowing {
namespace {

struct ApplyingSeen {
    static void onFlags(void* user, Window& window, const uint64_t&)
    {
        static_cast<ApplyingSeen*>(user)->values.push_back(static_cast<Win32Window&>(window).applying());
    }
    std::vector<bool> values;
};

TEST_F(WindowFixture, ApplyingIsSetOnlyWhileGeometryIsApplied)
{
    ApplyingSeen seen;
    window->flagsChangedEvent.subscribe(&seen, &ApplyingSeen::onFlags);
    showWindowed();
    win32::ShowWindow(hwnd, win32::SW_MINIMIZE);
    ASSERT_GE(seen.values.size(), 2u);
    EXPECT_TRUE(seen.values.front()) << "shown by applyWindowGeometry";
    EXPECT_FALSE(seen.values.back()) << "minimised from outside";
    EXPECT_FALSE(window->applying());
}

TEST_F(WindowFixture, DpiChangeMovesToTheSuggestedRectangle)
{
    showWindowed();
    Recorder dpi(window->dpiChangeEvent);
    win32::RECT suggested{50, 60, 1650, 1060};
    win32::WPARAM wParam = (144u << 16) | 144u;
    win32::LPARAM lParam = reinterpret_cast<win32::LPARAM>(&suggested);
    window->handleMessage(hwnd, win32::WM_DPICHANGED, wParam, lParam);
    win32::RECT r;
    win32::GetWindowRect(hwnd, &r);
    EXPECT_EQ(r, suggested);
    const auto moves = win32::testing::callsNamed("SetWindowPos");
    EXPECT_EQ(moves.back().args[6], win32::SWP_NOZORDER | win32::SWP_NOACTIVATE);
    ASSERT_EQ(dpi.values.size(), 1u);
    EXPECT_FLOAT_EQ(dpi.values[0].scale, 1.5f);
    EXPECT_EQ(dpi.values[0].rawDpi, 0) << "no GetDpiForMonitor";
}

} // namespace
} // namespace OV::Windowing
