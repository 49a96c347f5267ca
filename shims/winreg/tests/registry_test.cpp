#include "winreg/registry.h"

#include <stdlib.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "winerror/win_error.h"

namespace WinReg {
namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/winreg-test-XXXXXX";
        m_dir = ::mkdtemp(pattern);
        ::setenv("SEACLIENT_REGISTRY_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("SEACLIENT_REGISTRY_DIR");
        std::filesystem::remove_all(m_dir);
    }
    std::string m_dir;
};

TEST_F(RegistryTest, ValuesKeepTypeAndBytesPerHiveAndKeysIgnoreCase)
{
    Value out;
    EXPECT_EQ(queryValue(Hive::CurrentUser, u"Software\\X", u"v", out), WinError::kFileNotFound);
    EXPECT_FALSE(keyExists(Hive::CurrentUser, u"Software\\X"));
    ASSERT_EQ(setValue(Hive::CurrentUser, u"Software\\X", u"v", stringValue(u"abc")), 0u);
    ASSERT_EQ(setValue(Hive::CurrentUser, u"Software\\X", u"n", Value{kDword, {1, 0, 0, 0}}), 0u);
    EXPECT_TRUE(keyExists(Hive::CurrentUser, u"software\\x"));
    EXPECT_FALSE(keyExists(Hive::LocalMachine, u"Software\\X"));
    ASSERT_EQ(queryValue(Hive::CurrentUser, u"SOFTWARE\\x", u"V", out), 0u);
    EXPECT_EQ(out.type, kString);
    EXPECT_EQ(out.data, (std::vector<uint8_t>{'a', 0, 'b', 0, 'c', 0, 0, 0}));
    ASSERT_EQ(queryValue(Hive::CurrentUser, u"Software\\X", u"n", out), 0u);
    EXPECT_EQ(out.type, kDword);
}

TEST(RegistryFileTest, EveryLengthIsCheckedAgainstTheBytesLeft)
{
    const std::vector<Entry> entries = {{u"K", u"N", stringValue(u"value")}, {u"K2", u"", Value{3, {9}}}};
    const std::vector<uint8_t> bytes = writeHive(entries);
    std::vector<Entry> back;
    ASSERT_TRUE(parseHive(bytes.data(), bytes.size(), back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].value.data, std::vector<uint8_t>{9});
    size_t whole = 0; // cuts at a record boundary are shorter valid files
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        if (parseHive(bytes.data(), cut, back)) {
            ++whole;
            EXPECT_EQ(back.size(), cut == 8 ? 0u : 1u) << cut;
        }
    }
    EXPECT_EQ(whole, 2u);
    std::vector<uint8_t> huge = bytes;
    huge[8] = 0xFF; // key length far beyond the file
    huge[11] = 0x7F;
    EXPECT_FALSE(parseHive(huge.data(), huge.size(), back));
}

} // namespace
} // namespace WinReg
