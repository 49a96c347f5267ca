#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cstdmf/tests/app_log_capture.h"
#include "cstdmf/tests/temp_dir.h"
#include "platform/platformmanager/platform_manager.h"
#include "platform/tests/fake_steam.h"
#include "platform/zusteam/zusteam.h"
#include "pyscript/tests/script_harness.h"

namespace zusteam {
namespace {

using ScriptHarness::eval;
using ScriptHarness::run;
using testing::FakeSteam;

class PyZUSteamStatsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SEACLIENT_RUNTIME_DIR", dir_.file("run").c_str(), 1);
        Logging::appLogger().setLevel(Logging::Level::Trace);
        ASSERT_EQ(run("import Orvane"), "");
    }
    void TearDown() override
    {
        run("stats = None");
        manager_.reset();
        ::unsetenv("SEACLIENT_RUNTIME_DIR");
    }

    void publish()
    {
        manager_ = std::make_unique<platform::PlatformManager>(platform::STEAM);
        manager_->preInitCurrentPlatform(std::nullopt, u"py-zusteam-stats-test");
        manager_->initCurrentPlatform({});
        ASSERT_EQ(run("stats = Orvane.zuSteamStats()"), "");
    }

    static std::vector<std::string> texts(const OVTest::AppLogCapture& log)
    {
        std::vector<std::string> lines;
        for (const auto& record : log.records()) {
            lines.push_back(record.text);
        }
        return lines;
    }

    OVTest::TempDir dir_;
    FakeSteam fake_;
    std::unique_ptr<platform::PlatformManager> manager_;
};

TEST_F(PyZUSteamStatsTest, ADetachedObjectAnswersNoneOrFalseSilently)
{
    OVTest::AppLogCapture log;
    ASSERT_EQ(run("stats = Orvane.zuSteamStats()"), "");
    const std::pair<const char*, const char*> cases[] = {
        {"stats.setAchievement('a')", "False"},
        {"stats.getAchievement('a')", "None"},
        {"stats.clearAchievement('a')", "False"},
        {"stats.indicateAchievementProgress('a', 1, 2)", "False"},
        {"stats.resetAllStats(True)", "False"},
        {"stats.setStat('s', None)", "False"},
        {"stats.getStat('s')", "None"},
        {"stats.updateAvgRateStat('s', 1, 2.5)", "False"},
        {"stats.requestCurrentStats()", "False"},
        {"stats.storeStats()", "False"},
        {"Orvane.ZUSteamStats.__name__", "'ZUSteamStats'"},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(eval(expression), expected) << expression;
    }
    EXPECT_TRUE(log.records().empty());
    EXPECT_TRUE(fake_.calls.empty());
}

TEST_F(PyZUSteamStatsTest, ArgumentsConvertBeforeSteamIsCalled)
{
    publish();
    fake_.calls.clear();
    const std::pair<const char*, const char*> cases[] = {
        {"stats.resetAllStats('maybe')", "TypeError: () argument 1 must be set to a bool"},
        {"stats.resetAllStats(1L)", "TypeError: () argument 1 must be set to a bool"},
        {"stats.indicateAchievementProgress('a', -1, 2)", "TypeError: () argument 2 must be set to an uint32_t"},
        {"stats.indicateAchievementProgress('a')",
         "TypeError: indicateAchievementProgress() expects 3 arguments of types OV::string, uint32_t, uint32_t"},
        // A smart-pointer type is named by its element.
        {"stats.setStat('s')", "TypeError: setStat() expects 2 arguments of types OV::string, PyObject"},
        {"stats.updateAvgRateStat('s', 'x', 1)", "TypeError: () argument 2 must be set to a float"},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(eval(expression), expected) << expression;
    }
    EXPECT_TRUE(fake_.calls.empty());
}

TEST_F(PyZUSteamStatsTest, StatisticsAreRequestedOnceForAllObjects)
{
    publish();
    ASSERT_EQ(run("other = Orvane.zuSteamStats(); other = None"), "");
    EXPECT_EQ(fake_.count("RequestCurrentStats"), 1);
}

TEST_F(PyZUSteamStatsTest, SetStatChoosesTheFormByTheValuesType)
{
    publish();
    fake_.calls.clear();
    OVTest::AppLogCapture log;
    EXPECT_EQ(eval("stats.setStat('s', True)"), "True");
    EXPECT_EQ(eval("stats.setStat('s', 7)"), "True");
    EXPECT_EQ(eval("stats.setStat('s', 2.5)"), "True");
    EXPECT_EQ(eval("stats.setStat('s', 5L)"), "False");
    EXPECT_EQ(eval("stats.setStat('s', None)"), "False");
    EXPECT_EQ(fake_.calls, (std::vector<std::string>{"SetStatInt s 1", "SetStatInt s 7", "SetStatFloat s 2.500000"}));
    const auto lines = texts(log);
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.rfind("ZUSteamStats::setStat: Unknown type for data 0x", 0), 0u) << line;
    }

    fake_.statAnswers["SetStatInt"] = false;
    fake_.statAnswers["SetStatFloat"] = false;
    OVTest::AppLogCapture refused;
    EXPECT_EQ(eval("stats.setStat('s', 1)"), "False");
    EXPECT_EQ(eval("stats.setStat('s', 1.0)"), "False");
    EXPECT_EQ(texts(refused),
              (std::vector<std::string>{"ZUSteamStats::SetStat: SteamUserStats()->SetStat returns false\n",
                                        "ZUSteamStats::setStat: SteamUserStats()->SetStat returns false\n"}));
    EXPECT_EQ(refused.records()[0].level, Logging::Level::Debug);
}

TEST_F(PyZUSteamStatsTest, GetStatFallsBackToTheFloatForm)
{
    publish();
    fake_.intStats["kills"] = 12;
    fake_.floatStats["ratio"] = 0.5f;
    EXPECT_EQ(eval("stats.getStat('kills')"), "12");
    EXPECT_EQ(eval("stats.getStat('ratio')"), "0.5");
    EXPECT_EQ(eval("stats.getStat('missing')"), "None");
    fake_.loggedOn = false; // no requirement test here
    EXPECT_EQ(eval("stats.getStat('kills')"), "12");
}

TEST_F(PyZUSteamStatsTest, AnAcceptedAverageIsStoredOnce)
{
    publish();
    fake_.calls.clear();
    EXPECT_EQ(eval("stats.updateAvgRateStat('rate', 3, 1.5)"), "True");
    EXPECT_EQ(fake_.calls, (std::vector<std::string>{"UpdateAvgRateStat rate 3.000000 1.500000", "StoreStats"}));
    fake_.calls.clear();
    fake_.statAnswers["UpdateAvgRateStat"] = false;
    OVTest::AppLogCapture log;
    EXPECT_EQ(eval("stats.updateAvgRateStat('rate', 3, 1.5)"), "False");
    EXPECT_EQ(fake_.count("StoreStats"), 0);
    EXPECT_EQ(texts(log), std::vector<std::string>{
                              "ZUSteamStats::updateAvgRateStat: SteamUserStats()->updateAvgRateStat returns false\n"});
}

TEST_F(PyZUSteamStatsTest, ResetTakesTextFlagsAndReadsTheStatisticsAgain)
{
    publish();
    fake_.calls.clear();
    EXPECT_EQ(eval("stats.resetAllStats('TRUE')"), "True");
    EXPECT_EQ(eval("stats.resetAllStats('False')"), "True");
    EXPECT_EQ(eval("stats.resetAllStats(0)"), "True");
    EXPECT_EQ(fake_.calls,
              (std::vector<std::string>{"ResetAllStats true", "RequestCurrentStats", "ResetAllStats false",
                                        "RequestCurrentStats", "ResetAllStats false", "RequestCurrentStats"}));
    fake_.statAnswers["RequestCurrentStats"] = false;
    OVTest::AppLogCapture log;
    EXPECT_EQ(eval("stats.resetAllStats(1)"), "False");
    EXPECT_TRUE(log.records().empty());
    fake_.statAnswers["ResetAllStats"] = false;
    EXPECT_EQ(eval("stats.resetAllStats(1)"), "False");
    EXPECT_EQ(texts(log),
              std::vector<std::string>{"ZUSteamStats::resetAllStats: SteamUserStats()->ResetAllStats returns false\n"});
}

TEST_F(PyZUSteamStatsTest, UnmetRequirementsLogTheirLineThenTheOperations)
{
    publish();
    fake_.loggedOn = false;
    fake_.calls.clear();
    {
        OVTest::AppLogCapture log;
        EXPECT_EQ(eval("stats.getAchievement('a')"), "(False, False)");
        EXPECT_EQ(texts(log), std::vector<std::string>{"Steam user is not logged in\n"});
    }
    const std::pair<const char*, const char*> cases[] = {
        {"stats.setAchievement('a')", "ZUSteamStats::setAchievement: Requirements are not met\n"},
        {"stats.clearAchievement('a')", "ZUSteamStats::clearAchievement: Requirements are not met\n"},
        {"stats.indicateAchievementProgress('a', 1, 2)",
         "ZUSteamStats::indicateAchievementProgress: Requirements are not met\n"},
        {"stats.resetAllStats(True)", "ZUSteamStats::resetAllStats: Requirements are not met\n"},
        {"stats.setStat('s', 1)", "ZUSteamStats::SetStat: Requirements are not met\n"},
        {"stats.setStat('s', 1.0)", "ZUSteamStats::setStat: Requirements are not met\n"},
        {"stats.updateAvgRateStat('s', 1, 1)", "ZUSteamStats::updateAvgRateStat: Requirements are not met\n"},
        {"stats.requestCurrentStats()", "ZUSteamStats::requestCurrentStats: Requirements are not met\n"},
    };
    for (const auto& [expression, line] : cases) {
        OVTest::AppLogCapture log;
        EXPECT_EQ(eval(expression), "False") << expression;
        EXPECT_EQ(texts(log), (std::vector<std::string>{"Steam user is not logged in\n", line})) << expression;
    }
    EXPECT_EQ(fake_.calls, std::vector<std::string>{});
}

TEST_F(PyZUSteamStatsTest, AchievementsPassSteamsAnswers)
{
    publish();
    EXPECT_EQ(eval("stats.getAchievement('a')"), "(True, True)");
    EXPECT_EQ(eval("stats.setAchievement('a')"), "True");
    EXPECT_EQ(eval("stats.indicateAchievementProgress('a', 3, 10)"), "True");
    EXPECT_EQ(fake_.count("IndicateAchievementProgress a 3 10"), 1);
    fake_.statAnswers["ClearAchievement"] = false;
    OVTest::AppLogCapture log;
    EXPECT_EQ(eval("stats.clearAchievement('a')"), "False");
    EXPECT_EQ(texts(log), std::vector<std::string>{
                              "ZUSteamStats::clearAchievement: SteamUserStats()->ClearAchievement returns false\n"});
    manager_->backend<ZUSteam>()->fini();
    EXPECT_EQ(eval("stats.storeStats()"), "False");
}

} // namespace
} // namespace zusteam
