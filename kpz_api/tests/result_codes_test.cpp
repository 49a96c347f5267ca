#include "kpz_api/result_codes.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "winerror/win_error.h"

namespace KPZ {
namespace {

TEST(ResultCodesTest, OwnCodesHaveTheirTextsAndOthersTheSystemsTrimmed)
{
    EXPECT_EQ(describeResult(KPZ_S_OK), u"Operation succeeded");
    EXPECT_EQ(describeResult(KPZ_E_CRITICAL), u"Critical failure");
    EXPECT_EQ(describeResult(0x80070002), u"No such file or directory");
    EXPECT_EQ(describeResult(0x80EE0017), u"");
    WinError::setMessageSource([](uint32_t) { return std::string(" \r\n text\t\r\n"); });
    EXPECT_EQ(describeResult(7), u"text");
    WinError::setMessageSource({});
}

TEST(ResultCodesTest, LongSystemTextIsCutTo1023UnitsAndTheBufferZeroFilled)
{
    WinError::setMessageSource([](uint32_t) { return std::string(1500, 'x'); });
    char16_t buffer[KPZ_RESULT_DESCRIPTION_SIZE];
    std::fill(std::begin(buffer), std::end(buffer), u'?');
    EXPECT_EQ(KPZApiGetResultDescription(42, buffer), KPZ_S_OK);
    WinError::setMessageSource({});
    EXPECT_EQ(std::u16string(buffer), std::u16string(1023, u'x'));
    EXPECT_EQ(buffer[1023], 0);

    EXPECT_EQ(KPZApiGetResultDescription(KPZ_E_NO_DATA, buffer), KPZ_S_OK);
    EXPECT_TRUE(std::all_of(buffer + 23, std::end(buffer), [](char16_t c) { return c == 0; }));
}

TEST(ResultCodesTest, FailureWhileBuildingGivesUnexpectedAndAnEmptyText)
{
    WinError::setMessageSource([](uint32_t) -> std::string { throw std::bad_alloc(); });
    char16_t buffer[KPZ_RESULT_DESCRIPTION_SIZE] = {u'x'};
    EXPECT_EQ(KPZApiGetResultDescription(42, buffer), kUnexpected);
    WinError::setMessageSource({});
    EXPECT_EQ(buffer[0], 0);
}

TEST(PublicRecordsTest, LayoutsAreFixed)
{
    EXPECT_EQ(sizeof(KPZAuthToken), 264u);
    EXPECT_EQ(offsetof(KPZAuthToken, hoxId), 256u);
    EXPECT_EQ(offsetof(KPZLoginInfo, realm), 0u);
    EXPECT_EQ(offsetof(KPZLoginInfo, accountName), 128u);
    EXPECT_EQ(offsetof(KPZLoginInfo, extra), 640u);
    EXPECT_EQ(offsetof(KPZLoginInfo, accountId), 768u);
    EXPECT_EQ(offsetof(KPZLoginInfo, flag), 776u);
    EXPECT_EQ(sizeof(KPZLoginInfo), 784u);
    EXPECT_EQ(offsetof(KPZPrepareRequest, mayAct), 8u);
}

} // namespace
} // namespace KPZ
