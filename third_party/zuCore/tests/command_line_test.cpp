#include "zuCore/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using Args = std::vector<std::u16string>;
using ZU::Detail::joinCommandLineW;
using ZU::Detail::splitCommandLineW;

TEST(SplitCommandLine, WindowsRules)
{
    const struct {
        std::u16string line;
        Args args;
    } cases[] = {
        {u"prog a b", {u"prog", u"a", u"b"}},
        {u"prog\ta  \t b  ", {u"prog", u"a", u"b"}},
        {u"\"C:\\Program Files\\app.exe\" x", {u"C:\\Program Files\\app.exe", u"x"}},
        // Argument 0: back-slashes and quotes have no escaping power.
        {u"C:\\dir\\\"x y", {u"C:\\dir\\\"x", u"y"}},
        {u"\"p q\"r s", {u"p q", u"r", u"s"}},
        {u" a b", {u"", u"a", u"b"}},
        {u"\"\"", {u""}},
        {u"p \"a b\" c", {u"p", u"a b", u"c"}},
        {u"p a\"b c\"d", {u"p", u"ab cd"}},
        {u"p \"\" x", {u"p", u"", u"x"}},
        // 2n back-slashes before a quote: n back-slashes, the quote groups.
        {u"p a\\\\\\\\\"b c\"", {u"p", u"a\\\\b c"}},
        {u"p \"a\\\\\"", {u"p", u"a\\"}},
        // 2n+1 back-slashes before a quote: n back-slashes and a literal quote.
        {u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},
        {u"p \"a\\\"b\"", {u"p", u"a\"b"}},
        // Back-slashes anywhere else are literal.
        {u"p a\\\\b c\\\\", {u"p", u"a\\\\b", u"c\\\\"}},
        // A third quote in a row is a literal quote.
        {u"p a\"\"\"b", {u"p", u"a\"b"}},
        {u"p \u00E9 \U0001F600", {u"p", u"\u00E9", u"\U0001F600"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
        EXPECT_EQ(splitCommandLineW(c.line), c.args);
    }
}

TEST(JoinCommandLine, SplitsBackIntoTheSameArguments)
{
    const Args cases[] = {
        {u"/usr/bin/seaclient"},
        {u"/opt/sea client/bin", u"--res", u"a;b"},
        {u"", u""},
        {u"prog", u"", u"x", u""},
        {u"prog", u"a b", u"\ta", u"q\"uote", u"\"", u"\"\""},
        {u"prog", u"trail\\", u"trail\\\\", u"a b\\", u"\\\"", u"\\\\\"x", u"\\a\\b"},
        {u"prog", u"caf\u00E9", u"\U0001F600 x", u"line\nbreak"},
    };
    for (const Args& args : cases) {
        const std::u16string line = joinCommandLineW(args);
        SCOPED_TRACE(std::string(line.begin(), line.end()));
        EXPECT_EQ(splitCommandLineW(line), args);
    }
    EXPECT_EQ(splitCommandLineW(joinCommandLineW({u"odd\"name"})), Args{u"oddname"})
        << "a quote cannot travel in the program path";
}

TEST(CommandLineToUtf8Argv, OneBlockOfPointersThenTexts)
{
    int argc = -1;
    EXPECT_EQ(ZU::Detail::commandLineToUTF8ArgvW(u"", &argc), nullptr);
    EXPECT_EQ(argc, 0);

    char** argv = ZU::Detail::commandLineToUTF8ArgvW(u"prog \"caf\u00E9 x\" \"\" \U0001F600", &argc);
    ASSERT_EQ(argc, 4);
    EXPECT_STREQ(argv[0], "prog");
    EXPECT_STREQ(argv[1], "caf\xC3\xA9 x");
    EXPECT_STREQ(argv[2], "");
    EXPECT_STREQ(argv[3], "\xF0\x9F\x98\x80");
    EXPECT_EQ(argv[0], reinterpret_cast<char*>(argv + 4)) << "texts follow the pointers";
    for (int i = 1; i < argc; ++i)
        EXPECT_EQ(argv[i], argv[i - 1] + std::strlen(argv[i - 1]) + 1) << i;
    std::free(argv);
}

TEST(CommandLineArgs, ResetReplacesAndReleaseEmpties)
{
    ZU::CommandLineArgs args;
    EXPECT_EQ(args.argc(), 0);
    EXPECT_EQ(args.argv(), nullptr);

    args.reset(u"prog --res x");
    ASSERT_EQ(args.argc(), 3);
    EXPECT_STREQ(args.argv()[2], "x");

    args.reset(std::u16string(u"only\0ignored", 12));
    ASSERT_EQ(args.argc(), 1);
    EXPECT_STREQ(args.argv()[0], "only");

    args.reset(u"");
    EXPECT_EQ(args.argc(), 0);
    EXPECT_EQ(args.argv(), nullptr);

    args.reset(u"a b");
    args.release();
    EXPECT_EQ(args.argc(), 0);
    EXPECT_EQ(args.argv(), nullptr);

    // A command line far beyond any fixed buffer keeps every argument.
    std::u16string longLine = u"prog";
    for (int i = 0; i < 6000; ++i)
        longLine += u" arg";
    args.reset(longLine);
    EXPECT_EQ(args.argc(), 6001);
}

} // namespace
