#include "windowing/monitor_tracker.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/app_log_capture.h"
#include "window_fixture.h"

namespace OV::Windowing {
namespace {

using testing::WindowFixture;

class TwoMonitors : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        win32::testing::setMonitors({
            {win32::RECT{0, 0, 1920, 1080}, win32::RECT{0, 0, 1920, 1040}, win32::MONITORINFOF_PRIMARY,
             u"\\\\.\\DISPLAY1"},
            {win32::RECT{1920, 0, 3840, 1080}, win32::RECT{1920, 0, 3840, 1080}, 0, u"\\\\.\\DISPLAY2", 96, 96,
             win32::DMDO_90},
        });
        testing::fillMonitors(controller->monitorTracker());
    }
    MonitorTracker& tracker() { return controller->monitorTracker(); }
};

TEST_F(TwoMonitors, RectangleLookupsUseTheCentreAndTheLowerIndex)
{
    struct Case {
        Render::Rect rect;
        int byRect;
        int nearest;
    };
    const Case cases[] = {
        {{100, 100, 500, 500}, 0, 0},     {{2000, 100, 2400, 500}, 1, 1},
        {{1820, 100, 2020, 500}, 0, 0},   // centre on the shared edge
        {{1000, 100, 2840, 500}, 0, 0},   // straddles equally: the centre decides
        {{1800, 100, 2400, 500}, 1, 1},   // more on the first, centre on the second
        {{960, 5000, 2880, 5100}, -1, 0}, // below both at equal distance
    };
    OVTest::AppLogCapture log;
    for (const Case& c : cases) {
        EXPECT_EQ(tracker().getMonitorIndexByRect(c.rect), c.byRect) << c.rect.left;
        EXPECT_EQ(tracker().findNearestMonitorIndex(c.rect), c.nearest) << c.rect.left;
    }
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].level, Logging::Level::Info);
    EXPECT_EQ(log.records()[0].text,
              "OV::Windowing::MonitorTracker::getMonitorIndexByRect: could not find monitor for supplied "
              "Render::Rect: (960,5000):(2880,5100) [1920x100]\n");
}

TEST_F(TwoMonitors, UndefinedRectangleGivesNoMonitorSilently)
{
    OVTest::AppLogCapture log;
    EXPECT_EQ(tracker().getMonitorIndexByRect({}), -1);
    EXPECT_TRUE(log.records().empty());
}

TEST_F(TwoMonitors, ResolveClampsAndFallsBackToTheNearest)
{
    EXPECT_EQ(tracker().resolveMonitorIndex(1, {}), 1);
    EXPECT_EQ(tracker().resolveMonitorIndex(7, {}), 1);
    EXPECT_EQ(tracker().resolveMonitorIndex(-1, {2000, 0, 2100, 100}), 1);
    tracker().monitors().clear();
    EXPECT_EQ(tracker().resolveMonitorIndex(-1, {2000, 0, 2100, 100}), 0);
    EXPECT_EQ(tracker().findNearestMonitorIndex({0, 0, 10, 10}), -1);
    EXPECT_EQ(tracker().maximizedClientRect(0, 0), Render::Rect{});
    EXPECT_EQ(tracker().centredClientRect(0, 100, 100), Render::Rect{});
}

TEST_F(TwoMonitors, RefreshReadsTheSystemAndReportsChanges)
{
    EXPECT_TRUE(tracker().refresh()) << "rotation read for the first time";
    EXPECT_EQ(tracker().monitor(0).rotation, 1);
    EXPECT_EQ(tracker().monitor(1).rotation, 2);
    EXPECT_FALSE(tracker().refresh());

    auto monitors = win32::testing::monitors();
    monitors[1].work = win32::RECT{1920, 0, 3840, 1000};
    monitors[0].hasSettings = false;
    win32::testing::setMonitors(monitors);
    EXPECT_TRUE(tracker().refresh());
    EXPECT_EQ(tracker().monitor(1).workArea, (Render::Rect{1920, 0, 3840, 1000}));
    EXPECT_EQ(tracker().monitor(0).rotation, 0) << "no display settings";
}

TEST_F(TwoMonitors, RefreshOverInvalidHandlesChangesNothing)
{
    const auto before = tracker().monitors();
    win32::testing::invalidateMonitors();
    win32::testing::setMonitors({{win32::RECT{0, 0, 800, 600}, win32::RECT{0, 0, 800, 600}, 1, u"X"}});
    EXPECT_FALSE(tracker().refresh());
    EXPECT_EQ(tracker().monitors(), before);
}

TEST_F(TwoMonitors, MaximizedAndCentredRectanglesAllowForTheFrame)
{
    EXPECT_EQ(tracker().maximizedClientRect(0, 0), (Render::Rect{8, 31, 1912, 1032}));
    EXPECT_EQ(tracker().maximizedClientRect(1, Borderless), (Render::Rect{1920, 0, 3840, 1080}));
    const Render::Rect centred = tracker().centredClientRect(1, 1280, 720);
    EXPECT_EQ(centred.width(), 1280);
    EXPECT_EQ(centred.left, 1920 + (1920 + 8 - 8 - 1280) / 2);
    EXPECT_EQ(centred.top, (1080 - 8 + 31 - 720) / 2);
}

TEST_F(TwoMonitors, WindowPositionLookup)
{
    showWindowed({2000, 100, 2600, 500});
    EXPECT_EQ(tracker().getMonitorIndexByWindowPos(hwnd), 1);
    OVTest::AppLogCapture log;
    EXPECT_EQ(tracker().getMonitorIndexByWindowPos(nullptr), -1);
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].text,
              "OV::Windowing::Win32MonitorTracker::getMonitorIndexByWindowPos: could not get current window bounds\n");
}

} // namespace
} // namespace OV::Windowing
