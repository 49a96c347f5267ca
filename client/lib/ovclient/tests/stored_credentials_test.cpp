#include "ovclient/stored_credentials.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cstdmf/tests/scoped_capture.h"
#include "resmgr/xml_section.h"

namespace OV {
namespace {

// Reversible: "enc:" before the name; an empty name cannot be padded.
struct TestCipher final : CredentialCipher {
    std::optional<std::string> encipher(const std::string& plain) override
    {
        if (plain.empty()) {
            return std::nullopt;
        }
        return "enc:" + plain;
    }
    std::optional<std::string> decipher(const std::string& stored) override
    {
        if (!stored.starts_with("enc:")) {
            return std::nullopt;
        }
        return stored.substr(4);
    }
};

class StoredCredentialsTest : public ::testing::Test {
protected:
    StoredCredentialsTest()
    {
        installCredentialCipher(std::make_unique<TestCipher>());
        preferences.root = new XMLSection(std::string("preferences.xml"));
    }
    ~StoredCredentialsTest() override { installCredentialCipher(nullptr); }

    void storeRecent(const std::vector<std::string>& names)
    {
        const DataSectionPtr recent = preferences.root->openSection("net_credentials/recent", true);
        for (const std::string& name : names) {
            recent->newSection("name")->setString("enc:" + name);
        }
    }

    std::vector<std::string> storedRecent()
    {
        std::vector<std::string> names;
        preferences.root->readStrings("net_credentials/recent/name", names);
        return names;
    }

    LocalPreferences preferences;
};

TEST_F(StoredCredentialsTest, TheTokenPlaceholderHasTheStoredLength)
{
    const struct {
        const char* token;
        size_t length;
    } cases[] = {{"12:x", 12}, {"12", 0}, {":12", 0}, {"ab3:x", 0}, {" 7:x:y", 7}, {"-4:x", 0}, {"500:x", 100}};
    for (const auto& c : cases) {
        preferences.root->openSection("net_credentials/base/token", true)->setString(c.token);
        StoredCredentials credentials(preferences);
        EXPECT_EQ(credentials.tokenPlaceholder(), std::string(c.length, 'A')) << c.token;
    }
}

TEST_F(StoredCredentialsTest, RecentNamesKeepTheMostRecentFiveFirst)
{
    storeRecent({"a", "b", "c", "d", "e"});
    preferences.root->openSection("net_credentials/base/name", true)->setString("enc:z");
    preferences.root->openSection("net_credentials/recent", true)->newSection("other")->setString("enc:x");
    {
        StoredCredentials credentials(preferences);
        EXPECT_EQ(credentials.name(), "z");
        credentials.setName("a");
        EXPECT_EQ(credentials.recent(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
        credentials.setName("c");
        EXPECT_EQ(credentials.recent(), (std::vector<std::string>{"c", "a", "b", "d", "e"}));
        credentials.setName("f");
        EXPECT_EQ(credentials.recent(), (std::vector<std::string>{"f", "c", "a", "b", "d"}));
        EXPECT_TRUE(credentials.dirty());
    }
    EXPECT_EQ(storedRecent(), (std::vector<std::string>{"enc:f", "enc:c", "enc:a", "enc:b", "enc:d"}));
    EXPECT_EQ(preferences.root->readString("net_credentials/base/name"), "enc:f");
}

TEST_F(StoredCredentialsTest, EightStoredNamesReadWholeAndAreCutAtTheNextAddition)
{
    storeRecent({"1", "2", "3", "4", "5", "6", "7", "8"});
    preferences.root->openSection("net_credentials/recent", true)->newSection("name")->setString("damaged");
    StoredCredentials credentials(preferences);
    ASSERT_EQ(credentials.recent().size(), 9u);
    EXPECT_EQ(credentials.recent()[8], "") << "an unreadable name stays as an empty entry";
    credentials.setName("3");
    EXPECT_EQ(credentials.recent(), (std::vector<std::string>{"3", "1", "2", "4", "5"}));
}

TEST_F(StoredCredentialsTest, UnchangedValuesWriteNothingButEveryEndSaves)
{
    preferences.root->openSection("net_credentials/active_server", true)->setString("EU");
    Logging::testing::ScopedCapture capture;
    {
        StoredCredentials credentials(preferences);
        credentials.setName("");
        credentials.setActiveServer("EU");
        EXPECT_FALSE(credentials.dirty());
        EXPECT_EQ(preferences.root->openSection("net_credentials/base/name"), nullptr);
        credentials.setActiveServer("US");
        EXPECT_TRUE(credentials.dirty());
    }
    EXPECT_EQ(preferences.root->readString("net_credentials/active_server"), "US");
    const auto saves = capture.matching("preferences not saved");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].text, "preferences not saved: no preferences store yet\n");
    EXPECT_EQ(saves[0].level, Logging::Level::Notice);
}

TEST_F(StoredCredentialsTest, WithoutACipherNamesAreStoredAndReadAsEmptyTexts)
{
    installCredentialCipher(nullptr);
    storeRecent({"a"});
    StoredCredentials credentials(preferences);
    EXPECT_EQ(credentials.recent(), (std::vector<std::string>{""}));
    credentials.setName("b");
    EXPECT_EQ(preferences.root->readString("net_credentials/base/name"), "");
    EXPECT_EQ(storedRecent(), (std::vector<std::string>{"", ""}));
}

} // namespace
} // namespace OV
