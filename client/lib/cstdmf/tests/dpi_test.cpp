#include "cstdmf/dpi.h"

#include <gtest/gtest.h>

namespace {

TEST(DpiTest, WithoutDpiFunctionsAWindowHasTheClassicDpi)
{
    const OVUtil::DpiFunctions* functions = OVUtil::dpiFunctions();
    ASSERT_NE(functions, nullptr);
    EXPECT_EQ(functions, OVUtil::dpiFunctions());
    EXPECT_EQ(functions->getDpiForWindow, nullptr);
    EXPECT_EQ(functions->getDpiForMonitor, nullptr);
    EXPECT_EQ(OVUtil::getDpiForWindow(nullptr), 96u);
}

TEST(DpiTest, PrefersTheWindowsOwnDpiThenItsMonitors)
{
    OVUtil::DpiFunctions functions;
    functions.getDpiForMonitor = [](OVUtil::MonitorHandle, int32_t type, uint32_t* x, uint32_t* y) {
        EXPECT_EQ(type, 0);
        *x = 144;
        *y = 120;
        return int32_t{0};
    };
    EXPECT_EQ(OVUtil::getDpiForWindow(nullptr, functions), 144u);
    functions.getDpiForWindow = [](OVUtil::WindowHandle) { return 192u; };
    EXPECT_EQ(OVUtil::getDpiForWindow(nullptr, functions), 192u);
}

} // namespace
