#include "cstdmf/startup_system_description.h"

#include "app_log_capture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(StartupSystemDescriptionTest, NamesTheCommandLineWithoutCredentialsAndTheProcessors)
{
    const OVUtil::ProcessorFacts processor{16, 8664, 6, 0x9701};
    EXPECT_EQ(OVUtil::describeStartupSystem({"/opt/sea client/seaclient", "--vkp-token=abc", "a\"b"}, processor),
              "Command line: \"/opt/sea client/seaclient\" --vkp-token=*** \"a\\\"b\"\n"
              "Processors: 16, type 8664, level 6, revision 0x9701\n");
}

TEST(StartupSystemDescriptionTest, IsFilledBeforeTheProgramStarts)
{
    const std::string_view text = OVUtil::startupSystemDescription();
    EXPECT_TRUE(text.starts_with("Command line: ")) << text;
    EXPECT_NE(text.find("cstdmf_tests"), std::string_view::npos);
    EXPECT_NE(text.find("\nProcessors: "), std::string_view::npos);
    EXPECT_TRUE(text.ends_with("\n"));
    const OVUtil::ProcessorFacts host = OVUtil::hostProcessorFacts();
    EXPECT_GT(host.count, 0u);
    EXPECT_EQ(host.type, 8664u);
}

TEST(StartupSystemDescriptionTest, WideFormEndsLinesWithCarriageReturns)
{
    auto buffer = std::make_unique<char16_t[]>(OVUtil::systemDescriptionSize);
    OVUtil::getSystemDescriptionW("a\n\xC3\xA9\nunfinished", buffer.get());
    EXPECT_EQ(std::u16string(buffer.get()), u"a\r\n\u00E9\r\n");

    OVUtil::getSystemDescriptionW(buffer.get());
    EXPECT_TRUE(std::u16string(buffer.get()).starts_with(u"Command line: "));
}

TEST(StartupSystemDescriptionTest, WideFormRefusesATextThatDoesNotFit)
{
    OVTest::AppLogCapture log;
    auto buffer = std::make_unique<char16_t[]>(OVUtil::systemDescriptionSize);
    buffer[0] = u'k';
    buffer[1] = u'\0';
    // 3,413 lines of "x\n" become 10,239 units: with the terminator they fill
    // the buffer exactly.
    std::string lines;
    for (int i = 0; i < 3413; ++i)
        lines += "x\n";
    OVUtil::getSystemDescriptionW(lines, buffer.get());
    EXPECT_EQ(std::u16string(buffer.get()).size(), 10239u);

    buffer[0] = u'k';
    buffer[1] = u'\0';
    OVUtil::getSystemDescriptionW(lines + "x\n", buffer.get());
    EXPECT_EQ(std::u16string(buffer.get()), u"k");
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].text,
              "Failed to convert string: result buffer size is 10240 and required buffer size is 10242\n");
}

}  // namespace
