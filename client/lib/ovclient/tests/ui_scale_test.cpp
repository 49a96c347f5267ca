#include "ovclient/ui_scale.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

struct ScaleCase {
    int32_t width;
    int32_t height;
    uint32_t ppi;
    float preference;
    float expected;
};

TEST(UiScaleTest, AutomaticScale)
{
    // 2560 x 1440 at 221 ppi is a 13.3-inch screen.
    const ScaleCase cases[] = {
        {1920, 1080, 0, 0.f, 1.0f},
        {3840, 2160, 0, 0.f, 2.0f},
        {2560, 1440, 221, 0.f, 1.75f},
        {1600, 900, 0, 0.f, 1.0f},
        {2560, 1440, 0, 0.f, 1.25f},
        // A portrait screen is never raised for its size.
        {1440, 2560, 221, 0.f, 1.0f},
    };
    for (const ScaleCase& c : cases) {
        EXPECT_FLOAT_EQ(autoUiScale(ScreenMetrics{c.width, c.height, c.ppi}), c.expected)
            << c.width << "x" << c.height << " ppi " << c.ppi;
    }
}

TEST(UiScaleTest, EffectiveScaleHonoursThePreferenceWhenItFits)
{
    const ScaleCase cases[] = {
        {1600, 900, 0, 1.5f, 1.25f},                              // too large: the limit
        {3840, 2160, 0, 1.3f, 1.25f},                             // snapped to a quarter
        {1792, 1008, 0, 2.0f, 1.25f},                             // limit 1.4 snaps to 1.5, above the limit
        {1024, 600, 0, 1.0f, 1.0f},                               // below the smallest screen
        {1920, 1080, 0, 3.0f, 1.5f},  {3840, 2160, 0, 0.f, 2.0f}, // automatic
        {3840, 2160, 0, -1.f, 2.0f},
    };
    for (const ScaleCase& c : cases) {
        EXPECT_FLOAT_EQ(effectiveUiScale(ScreenMetrics{c.width, c.height, c.ppi}, c.preference), c.expected)
            << c.width << "x" << c.height << " preference " << c.preference;
    }
}

} // namespace
} // namespace OV
