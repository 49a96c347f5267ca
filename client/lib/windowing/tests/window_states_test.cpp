#include "windowing/window_states.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/app_log_capture.h"
#include "window_fixture.h"

namespace OV::Windowing {
namespace {

using testing::WindowFixture;

std::string describe(const WindowState& state)
{
    char storage[128];
    TextBuffer buffer(storage, sizeof(storage));
    state.describe(buffer, true);
    return std::string(buffer.view());
}

TEST_F(WindowFixture, NeverPlacedWindowedStateCentresTheMinimumSize)
{
    window->sizeLimits.minWidth = 1024;
    window->sizeLimits.minHeight = 600;
    const WindowGeometry g = controller->windowedState().computeGeometry(*controller);
    EXPECT_EQ(g.mode, WindowMode::WINDOWED);
    EXPECT_EQ(g.flags, 0u);
    EXPECT_EQ(g.monitorIndex, 0);
    EXPECT_EQ(g.clientRect, (Render::Rect{448, 220, 1472, 820}));
}

TEST_F(WindowFixture, MaximisedWindowedStateFillsTheWorkAreaInsideTheFrame)
{
    WindowedState& state = controller->windowedState();
    state.windowedRect = {100, 100, 1380, 820};
    state.monitorIndex = 0;
    state.maximized = true;
    const WindowGeometry g = state.computeGeometry(*controller);
    EXPECT_EQ(g.flags, static_cast<WindowFlags>(Maximized));
    EXPECT_EQ(g.clientRect, (Render::Rect{8, 31, 1912, 1032}));
}

TEST_F(WindowFixture, WindowedRectangleOffEveryMonitorMovesToTheNearestClamped)
{
    WindowedState& state = controller->windowedState();
    state.windowedRect = {5000, 100, 5800, 2100};
    state.monitorIndex = 3;
    window->sizeLimits.maxHeight = 900;
    OVTest::AppLogCapture log;
    const WindowGeometry g = state.computeGeometry(*controller);
    EXPECT_EQ(g.clientRect, (Render::Rect{560, 70, 1360, 970}));
}

TEST_F(WindowFixture, BorderlessPlacements)
{
    BorderlessState& state = controller->borderlessState();
    struct Case {
        BorderlessMode placement;
        Render::Rect custom;
        Render::Rect expected;
    };
    const Case cases[] = {
        {BorderlessMode::FULLSCREEN, {}, {0, 0, 1920, 1080}},
        {BorderlessMode::WORKAREA_MAXIMIZED, {}, {0, 0, 1920, 1040}},
        {BorderlessMode::WINDOWED_UNCONSTRAINED, {5, 6, 7, 8}, {5, 6, 7, 8}},
        {BorderlessMode::WINDOWED_FIXED_SIZE, {0, 0, 1280, 720}, {320, 160, 1600, 880}},
        // Taller than the work area, not the monitor: centred on the monitor.
        {BorderlessMode::WINDOWED_FIXED_SIZE, {0, 0, 1280, 1060}, {320, 10, 1600, 1070}},
        // Larger than the monitor: shrunk to it.
        {BorderlessMode::WINDOWED_FIXED_SIZE, {0, 0, 2560, 1440}, {0, 0, 1920, 1080}},
    };
    for (const Case& c : cases) {
        state.placement = c.placement;
        state.customRect = c.custom;
        const WindowGeometry g = state.computeGeometry(*controller);
        EXPECT_EQ(g.flags, 24u);
        EXPECT_EQ(g.clientRect, c.expected) << static_cast<int>(c.placement) << " " << c.custom.bottom;
    }
}

TEST_F(WindowFixture, EmptyMonitorListGivesTheUndefinedRectangle)
{
    controller->monitorTracker().monitors().clear();
    controller->windowedState().windowedRect = {100, 100, 1380, 820};
    for (WindowState* state : {static_cast<WindowState*>(&controller->windowedState()),
                               static_cast<WindowState*>(&controller->borderlessState()),
                               static_cast<WindowState*>(&controller->fullscreenState())}) {
        EXPECT_TRUE(state->computeGeometry(*controller).clientRect.isUndefined());
    }
    EXPECT_TRUE(controller->currentClientTarget() == controller->windowedState().windowedRect);
}

TEST_F(WindowFixture, FullscreenUsesTheSizeOnTheOutputMonitor)
{
    FullscreenState& state = controller->fullscreenState();
    EXPECT_EQ(state.computeGeometry(*controller).clientRect, (Render::Rect{0, 0, 1920, 1080}));
    state.width = 1280;
    state.height = 720;
    EXPECT_EQ(state.computeGeometry(*controller).clientRect, (Render::Rect{0, 0, 1280, 720}));
}

TEST_F(WindowFixture, DescribeTexts)
{
    WindowedState& windowed = controller->windowedState();
    windowed.windowedRect = {100, 100, 1380, 820};
    windowed.monitorIndex = 0;
    EXPECT_EQ(describe(windowed), "WINDOWED [RESTORED] monitor[0] (100,100):(1380,820) [1280x720]");
    FullscreenState& fullscreen = controller->fullscreenState();
    fullscreen.width = 1920;
    fullscreen.height = 1080;
    fullscreen.monitorIndex = 0;
    EXPECT_EQ(describe(fullscreen), "EXCLUSIVE_FULLSCREEN[FOCUSED] monitor[0] [1920x1080]");
    BorderlessState& borderless = controller->borderlessState();
    borderless.placement = BorderlessMode::WORKAREA_MAXIMIZED;
    EXPECT_EQ(describe(borderless), "BORDERLESS [WORKAREA_MAXIMIZED] (0,0):(0,0) [0x0]");

    char small[12];
    TextBuffer buffer(small, sizeof(small));
    windowed.describe(buffer, true);
    EXPECT_EQ(buffer.view(), "WINDOWED [R");
}

TEST(WindowStateNamesTest, TablesReadAndWriteByName)
{
    EXPECT_EQ(nameOf(windowModeNames(), 1), "EXCLUSIVE_FULLSCREEN");
    EXPECT_EQ(valueOf(borderlessModeNames(), "WORKAREA_MAXIMIZED"), 3);
    EXPECT_EQ(nameOf(fullscreenFocusNames(), 3), "REFOCUSING");
    EXPECT_FALSE(valueOf(windowModeNames(), "FULL").has_value());
    EXPECT_EQ(nameOf(windowModeNames(), 9), "");
}

TEST_F(WindowFixture, WindowedStateRemembersOnlyFinalRestoredGeometry)
{
    WindowedState& state = controller->windowedState();
    state.onGeometryChanged(*window, GeometryChange{{}, {1, 2, 3, 4}, false});
    EXPECT_TRUE(state.windowedRect.isUndefined());
    state.onGeometryChanged(*window, GeometryChange{{}, {1, 2, 3, 4}, true});
    EXPECT_EQ(state.windowedRect, (Render::Rect{1, 2, 3, 4}));
    window->flags = Maximized;
    state.onGeometryChanged(*window, GeometryChange{{}, {5, 6, 7, 8}, true});
    EXPECT_EQ(state.windowedRect, (Render::Rect{1, 2, 3, 4}));
    state.onFlagsChanged(*window, flagsChangeValue(Minimized, 0));
    EXPECT_TRUE(state.minimized);
    EXPECT_FALSE(state.maximized);
    state.setMonitorIndex(-5);
    EXPECT_EQ(state.monitorIndex, -1);
}

} // namespace
} // namespace OV::Windowing
