#include "winerror/win_error.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace WinError {
namespace {

TEST(WinErrorTest, ErrnoMapsByNameAndBack)
{
    struct Case {
        int errnoValue;
        uint32_t winError;
    };
    for (const Case& c :
         {Case{ENOENT, kFileNotFound}, Case{EACCES, kAccessDenied}, Case{EPERM, kAccessDenied}, Case{ENOSPC, kDiskFull},
          Case{EPIPE, kBrokenPipe}, Case{0, kSuccess}, Case{EXFULL, kGenFailure}}) {
        EXPECT_EQ(fromErrno(c.errnoValue), c.winError) << c.errnoValue;
    }
    EXPECT_EQ(toErrno(kAccessDenied), EACCES);
    EXPECT_EQ(toErrno(kMoreData), 0);
}

TEST(WinErrorTest, HresultFormKeepsZeroAndNegativeValues)
{
    EXPECT_EQ(hresultFromWin32(0), 0);
    EXPECT_EQ(hresultFromWin32(5), static_cast<int32_t>(0x80070005));
    EXPECT_EQ(hresultFromWin32(0x12345), static_cast<int32_t>(0x80072345));
    EXPECT_EQ(hresultFromWin32(0x80004004), static_cast<int32_t>(0x80004004));
}

TEST(WinErrorTest, MessagesAreEnglishAndReadHresultsAsTheirCode)
{
    EXPECT_EQ(message(kAccessDenied), "Permission denied");
    EXPECT_EQ(message(0x80070002), "No such file or directory");
    EXPECT_EQ(message(kMoreData), "");
    EXPECT_EQ(message(0x80EE0017), "");
}

TEST(WinErrorTest, MessageSourceCanBeReplacedAndRestored)
{
    setMessageSource([](uint32_t code) { return "text " + std::to_string(code); });
    EXPECT_EQ(message(0x80070005), "text 5");
    setMessageSource({});
    EXPECT_EQ(message(5), "Permission denied");
}

} // namespace
} // namespace WinError
