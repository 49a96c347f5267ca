#include "moo/display_mode_choice.h"

#include <gtest/gtest.h>

#include "ari/null_device.h"
#include "cstdmf/tests/scoped_capture.h"

namespace {

using Mode = ari::AdapterDisplayMode;

TEST(DisplayModeChoice, ClosestExclusiveFullscreenMode)
{
    const std::vector<Mode> four{{1280, 720, 60, 2}, {1920, 1080, 60, 2}, {1920, 1080, 144, 2}, {2560, 1440, 60, 2}};
    const std::vector<Mode> two{{1920, 1080, 60, 2}, {1920, 1080, 144, 2}};
    struct Case {
        const std::vector<Mode>* modes;
        Mode wanted;
        uint32_t index;
        uint32_t expectedIndex;
        bool expectedMatch;
    };
    const Case cases[] = {
        {&four, {1920, 1080, 144, 2}, 9, 2, true},
        {&two, {1920, 1080, 60, 2}, 9, 0, true},
        {&two, {1920, 1080, 0, 2}, 9, 1, true},
        {&four, {1000, 700, 60, 2}, 9, 3, false},
        {&four, {0, 1080, 60, 2}, 9, 3, false},
        // An index naming the wanted size and format is exact, refresh aside.
        {&four, {1920, 1080, 75, 2}, 1, 1, true},
        // Any format when none is wanted; another format does not pass.
        {&four, {1920, 1080, 60, 0}, 9, 1, true},
        {&four, {1920, 1080, 60, 3}, 9, 3, false},
    };
    for (const Case& c : cases) {
        const auto choice = Moo::chooseClosestDisplayMode(*c.modes, c.wanted, c.index);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->index, c.expectedIndex)
            << c.wanted.width << "x" << c.wanted.height << "@" << c.wanted.refreshRate;
        EXPECT_EQ(choice->matched, c.expectedMatch) << c.wanted.width << "x" << c.wanted.height;
    }
}

TEST(DisplayModeChoice, StaleIndexIsLoggedAndNoModesGiveNoChoice)
{
    const std::vector<Mode> modes{{1280, 720, 60, 2}};
    Logging::testing::ScopedCapture capture;
    Moo::chooseClosestDisplayMode(modes, {1280, 720, 60, 2}, 4);
    EXPECT_EQ(capture.matching("possibly stale enumeration").size(), 1u);
    EXPECT_FALSE(Moo::chooseClosestDisplayMode({}, {1280, 720, 60, 2}, 0));
}

TEST(DisplayModeChoice, WindowedOverride)
{
    ari::device::null::Interface device;
    const ari::AdapterInfo& adapter = *device.adapterInfo(0);
    Logging::testing::ScopedCapture capture;
    EXPECT_EQ(Moo::overriddenWindowedSize(1600, 0, 1280, 800, adapter), (Moo::BackBufferSize{1600, 1000}));
    const auto lines = capture.matching("overriding windowed backbuffer dimensions");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text,
              "Moo::SwapChain::fillPresentationParameters: overriding windowed backbuffer dimensions: 1600x1000\n");
    EXPECT_EQ(Moo::overriddenWindowedSize(20000, 900, 1280, 800, adapter), (Moo::BackBufferSize{16384, 900}));
    EXPECT_EQ(Moo::overriddenWindowedSize(1600, 0, 0, 800, adapter), (Moo::BackBufferSize{1600, 800}));
}

} // namespace
