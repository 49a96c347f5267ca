#include "cstdmf/startup_system_description.h"

#include "app_log_capture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "winreg/registry.h"

namespace {

TEST(StartupSystemDescriptionTest, NamesTheMachineTheCommandLineWithoutCredentialsTheProcessorsAndDisplays)
{
    const OVUtil::ProcessorFacts processor{16, 8664, 6, 0x9701};
    const std::vector<std::string> args{"/opt/sea client/seaclient", "--vkp-token=abc", "--sz_token=x", "a\"b"};
    EXPECT_EQ(OVUtil::describeStartupSystem("", args, processor, {}),
              "APPLICATION = \"/opt/sea client/seaclient\" --vkp-token=*** --sz_token=*** \"a\\\"b\"\n"
              "16 PROCESSOR(S) = 9 - 6 9701\n");
    EXPECT_EQ(OVUtil::describeStartupSystem("ab-12", {"x"}, {1, 586, 6, 0x10},
                                            {{"\\\\.\\DISPLAY1", "Null adapter", "ID0"}, {"d2", "e2", "i2"}}),
              "HWID = {ab-12}\nAPPLICATION = x\n1 PROCESSOR(S) = 0 - 6 10\n"
              "DISPLAYDEVICE 0 = \\\\.\\DISPLAY1, Null adapter, ID0\nDISPLAYDEVICE 1 = d2, e2, i2\n");
}

TEST(StartupSystemDescriptionTest, MachineIdFromTheRegistry)
{
    const auto dir = std::filesystem::temp_directory_path() / ("machine_id_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::setenv("SEACLIENT_REGISTRY_DIR", dir.c_str(), 1);
    EXPECT_EQ(OVUtil::machineId(u"Maker\\Reporter"), "");
    ASSERT_EQ(WinReg::setValue(WinReg::Hive::CurrentUser, u"SOFTWARE\\Maker\\Reporter", u"hardware_id",
                               WinReg::stringValue(u"1234-\u00E9")),
              0u);
    EXPECT_EQ(OVUtil::machineId(u"Maker\\Reporter"), "1234-\xC3\xA9");
    EXPECT_EQ(OVUtil::machineId(u""), "");
    // Longer than the 128-byte buffer: left out.
    WinReg::setValue(WinReg::Hive::CurrentUser, u"SOFTWARE\\Maker\\Reporter", u"hardware_id",
                     WinReg::stringValue(std::u16string(64, u'x')));
    EXPECT_EQ(OVUtil::machineId(u"Maker\\Reporter"), "");
    ::unsetenv("SEACLIENT_REGISTRY_DIR");
    std::filesystem::remove_all(dir);
}

TEST(StartupSystemDescriptionTest, IsFilledBeforeTheProgramStarts)
{
    const std::string_view text = OVUtil::startupSystemDescription();
    EXPECT_TRUE(text.starts_with("APPLICATION = ")) << text;
    EXPECT_NE(text.find("cstdmf_tests"), std::string_view::npos);
    EXPECT_NE(text.find(" PROCESSOR(S) = 9 - "), std::string_view::npos);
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
    EXPECT_TRUE(std::u16string(buffer.get()).starts_with(u"APPLICATION = "));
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

} // namespace
