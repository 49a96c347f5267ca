#include "kpz_api/log_helper.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "system/assertion.h"

namespace ZUC::Utils {
namespace {

std::u16string taken(LogHelper& ring)
{
    std::vector<char16_t> buffer(LogHelper::kTakeBuffer, u'?');
    ring.take(buffer.data());
    return buffer.data();
}

std::u16string numbered(size_t count)
{
    std::u16string text(count, 0);
    for (size_t i = 0; i < count; ++i) {
        text[i] = static_cast<char16_t>(u'A' + i % 26);
    }
    return text;
}

TEST(LogHelperTest, TakesComeOldestFirstInPiecesOf10239)
{
    LogHelper ring;
    const std::u16string text = numbered(15000);
    ring.append(text.c_str());
    EXPECT_EQ(taken(ring), text.substr(0, 10239));
    EXPECT_EQ(taken(ring), text.substr(10239));
    EXPECT_EQ(taken(ring), u"");
}

TEST(LogHelperTest, AFullRingLosesItsOldestUnits)
{
    LogHelper ring;
    const std::u16string text = numbered(102401);
    ring.append(text.c_str());
    EXPECT_EQ(taken(ring), text.substr(1, 10239));
}

TEST(LogHelperTest, TextsRunTogetherAndNullIsIgnored)
{
    LogHelper ring;
    ring.append(u"first");
    ring.append(nullptr);
    ring.append(u"second");
    EXPECT_EQ(taken(ring), u"firstsecond");
}

TEST(AssertionTest, ReportsReachTheHandlerAndReturn)
{
    std::string seen;
    Err::setAssertionHandler([&](const char* type, const char* expression, const char* message, const char* file,
                                 uint32_t line, const char* function) {
        seen = std::string(type) + "|" + expression + "|" + message + "|" + file + "|" + std::to_string(line) + "|" +
               function;
    });
    Err::reportAssertion("assert_fatal", "m_event", "private\\flag_win32", 7, "f");
    Err::setAssertionHandler({});
    EXPECT_EQ(seen, "assert_fatal|m_event||private\\flag_win32|7|f");
    Err::reportAssertion("assert_fatal", "x", "y", 1, "z"); // the library's handler: nothing
}

} // namespace
} // namespace ZUC::Utils
