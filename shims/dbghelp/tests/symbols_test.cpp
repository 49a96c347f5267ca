#include "dbghelp/symbols.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

__attribute__((noinline)) int moduleTestAnchor()
{
    asm volatile("");
    return 1;
}

TEST(SymbolsTest, NamesTheModuleOfAnAddress)
{
    char path[4096];
    ASSERT_TRUE(dbghelp::modulePath(reinterpret_cast<uintptr_t>(&::getpid), path, sizeof(path)));
    EXPECT_EQ(std::string(dbghelp::fileNameOf(path)), "libc.so.6");

    ASSERT_TRUE(dbghelp::modulePath(reinterpret_cast<uintptr_t>(&moduleTestAnchor), path, sizeof(path)));
    EXPECT_EQ(std::string(dbghelp::fileNameOf(path)), "dbghelp_tests");

    EXPECT_FALSE(dbghelp::modulePath(0x10, path, sizeof(path)));
}

TEST(SymbolsTest, CutsTextsToTheirBuffers)
{
    ASSERT_TRUE(dbghelp::initializeSymbols());
    char name[8];
    ASSERT_TRUE(dbghelp::functionName(reinterpret_cast<uintptr_t>(&moduleTestAnchor), name, sizeof(name)));
    EXPECT_EQ(std::strlen(name), 7u);
    char file[4];
    int line = 0;
    ASSERT_TRUE(dbghelp::sourceLine(reinterpret_cast<uintptr_t>(&moduleTestAnchor), file, sizeof(file), line));
    EXPECT_EQ(std::strlen(file), 3u);
    char path[5];
    ASSERT_TRUE(dbghelp::modulePath(reinterpret_cast<uintptr_t>(&moduleTestAnchor), path, sizeof(path)));
    EXPECT_EQ(std::strlen(path), 4u);
}

TEST(SymbolsTest, UnknownAddressesHaveNoNames)
{
    ASSERT_TRUE(dbghelp::initializeSymbols());
    char name[64];
    int line = 0;
    EXPECT_FALSE(dbghelp::functionName(0x10, name, sizeof(name)));
    EXPECT_FALSE(dbghelp::sourceLine(0x10, name, sizeof(name), line));
    EXPECT_STREQ(dbghelp::fileNameOf("a/b/c.so"), "c.so");
    EXPECT_STREQ(dbghelp::fileNameOf("c.so"), "c.so");
}

} // namespace
