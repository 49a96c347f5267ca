#include "cstdmf/log_settings.h"

#include <gtest/gtest.h>

namespace Logging {
namespace {

class LogSettingsTest : public ::testing::Test {
protected:
    LogSettingsTest()
    {
        initLogSettings();
        registerCategories();
    }
    ~LogSettingsTest() override { initLogSettings(); }
};

TEST_F(LogSettingsTest, RegisteredTableAnswersTheCategoryTest)
{
    struct Case {
        Level level;
        const char* category;
        bool passes;
    };
    const Case cases[] = {
        {Level::Info, "Print", true},
        {Level::Info, "Other", false},
        {Level::Trace, "Vivox", true},
        {Level::Info, nullptr, false},
        {Level::Info, "", false},
        {Level::Notice, "Other", true},
        {Level::Debug, "Script", false},
        {Level::Info, "Script", true},
        {Level::Warning, "Anything", true},
        {Level::Info, "script", false},
        {Level::Info, "EmbeddedTexture", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shouldLogCategory(c.level, c.category), c.passes)
            << static_cast<int>(c.level) << " " << (c.category ? c.category : "(null)");
    }
    EXPECT_TRUE(logSettings().configured);
    EXPECT_EQ(logSettings().categoryLevels.size(), 11u);
}

TEST_F(LogSettingsTest, LogEverythingPassesEveryRecord)
{
    logSettings().logEverything = true;
    EXPECT_TRUE(shouldLogCategory(Level::Trace, "Other"));
    EXPECT_TRUE(shouldLogCategory(Level::Trace, nullptr));
}

TEST_F(LogSettingsTest, SetCategoryLevelIgnoresEmptyNameAndOverrides)
{
    setCategoryLevel("", Level::Trace);
    EXPECT_EQ(logSettings().categoryLevels.count(""), 0u);
    EXPECT_FALSE(shouldLogCategory(Level::Trace, ""));
    setCategoryLevel("XmppChat", Level::Debug);
    EXPECT_TRUE(shouldLogCategory(Level::Debug, "XmppChat"));
}

TEST_F(LogSettingsTest, InitStartsEmpty)
{
    initLogSettings();
    EXPECT_FALSE(logSettings().configured);
    EXPECT_EQ(logSettings().defaultLevel, 0);
    EXPECT_TRUE(logSettings().categoryLevels.empty());
    EXPECT_TRUE(shouldLogCategory(Level::Trace, "Other"));
}

} // namespace
} // namespace Logging
