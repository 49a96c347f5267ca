#include "pyscript/init_time_job.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "cstdmf/tests/scoped_capture.h"
#include "script_test_support.h"

namespace {

std::vector<std::string>& initOrder()
{
    static std::vector<std::string> order;
    return order;
}

class RecordingJob final : public Script::InitTimeJob {
public:
    RecordingJob(int32_t rung, const char* name) : Script::InitTimeJob(rung), name_(name) {}
    void init() override { initOrder().push_back(name_); }

private:
    const char* name_;
};

// Declared out of rung order on purpose.
const RecordingJob firstAtZero(0, "first at 0");
const RecordingJob atMinusOne(-1, "at -1");
const RecordingJob secondAtZero(0, "second at 0");

// A job destroyed before the jobs run leaves the list.
const bool destroyedEarly = [] {
    delete new RecordingJob(0, "destroyed before running");
    return true;
}();

TEST(InitTimeJobs, RunOnceByRungThenInRegistrationOrder)
{
    EXPECT_EQ(initOrder(), (std::vector<std::string>{"at -1", "first at 0", "second at 0"}));
}

TEST(InitTimeJobs, ASecondRunLogsAndRunsNothing)
{
    Logging::testing::ScopedCapture capture;
    Script::runInitTimeJobs();
    EXPECT_EQ(initOrder().size(), 3u);
    const auto records = capture.matching("Script::runInitTimeJobs called more than once\n");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, Logging::Level::Error);
    EXPECT_EQ(records[0].category, "Other");
}

TEST(InitTimeJobsDeathTest, AJobBuiltAfterTheRunIsFatal)
{
    EXPECT_DEATH(
        {
            ScriptTest::startOwnInterpreter();
            RecordingJob late(7, "late");
        },
        "Script::InitTimeJob \\(rung 7\\) constructed after script init time!");
}

class OrderedFiniJob final : public Script::FiniTimeJob {
public:
    OrderedFiniJob(int32_t rung, const char* name) : Script::FiniTimeJob(rung), name_(name) {}
    void fini() override { std::fprintf(stderr, "[fini %s]", name_); }

private:
    const char* name_;
};

TEST(FiniTimeJobsDeathTest, RunByRungAndAJobBuiltAfterTheRunIsFatal)
{
    EXPECT_DEATH(
        {
            OrderedFiniJob last(INT_MAX, "last");
            OrderedFiniJob first(1, "first");
            Script::runFiniTimeJobs();
            OrderedFiniJob late(3, "late");
        },
        "\\[fini first\\]\\[fini last\\].*Script::FiniTimeJob \\(rung 3\\) constructed after script finalised time!");
}

} // namespace
