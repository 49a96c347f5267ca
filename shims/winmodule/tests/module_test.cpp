#include "winmodule/module.h"

#include <gtest/gtest.h>

namespace WinModule {
namespace {

TEST(ModuleTest, WindowsNamesMapToSharedObjects)
{
    EXPECT_EQ(fileFor("kpz_api2.dll"), "./libkpz_api2.so");
    EXPECT_EQ(fileFor("/opt/gc/overlay.dll"), "/opt/gc/liboverlay.so");
    EXPECT_EQ(fileFor("libx.so"), "./libx.so");
}

TEST(ModuleTest, FailuresCarryTheirWindowsNumbersAndTheLoadersText)
{
    Module missing = Module::load("/no/such/thing.dll");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error(), kModuleNotFound);
    EXPECT_NE(missing.errorText().find("libthing.so"), std::string::npos);

    Module libc = Module::load("/lib/x86_64-linux-gnu/libc.so.6");
    ASSERT_TRUE(libc);
    EXPECT_NE(libc.entry("strlen"), nullptr);
    EXPECT_EQ(libc.entry("no_such_entry_here"), nullptr);
    EXPECT_EQ(libc.error(), kProcNotFound);
    EXPECT_TRUE(Module::loaded("/lib/x86_64-linux-gnu/libc.so.6"));
    EXPECT_FALSE(Module::loaded("/lib/x86_64-linux-gnu/libnotloaded-nowhere.so"));
}

} // namespace
} // namespace WinModule
