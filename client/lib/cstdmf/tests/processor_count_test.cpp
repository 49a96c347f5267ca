#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "cstdmf/processor_count.h"

namespace Concurrency {
namespace {

namespace fs = std::filesystem;

class ProcessorCountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("cpu_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const std::string& relative, const std::string& text)
    {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << text;
    }
    void cpu(int index, int package, int core)
    {
        const std::string topology = "cpu" + std::to_string(index) + "/topology/";
        write(topology + "physical_package_id", std::to_string(package) + "\n");
        write(topology + "core_id", std::to_string(core) + "\n");
    }

    fs::path root_;
};

TEST_F(ProcessorCountTest, CountsOnlineProcessorsAndDistinctCores)
{
    write("online", "0-3,6\n");
    cpu(0, 0, 0);
    cpu(1, 0, 1);
    cpu(2, 0, 0); // second thread of core 0
    cpu(3, 1, 0); // same core number on another package
    cpu(6, 1, 1);
    cpu(7, 1, 2); // offline: not counted
    const ProcessorCounts counts = countProcessors(root_.string());
    EXPECT_EQ(counts.logical, 5u);
    EXPECT_EQ(counts.physical, 4u);
}

TEST_F(ProcessorCountTest, MissingOrMalformedInformationFallsBackToAtLeastOne)
{
    write("online", "3-1\n");
    const ProcessorCounts counts = countProcessors(root_.string());
    EXPECT_GE(counts.logical, 1u);
    EXPECT_EQ(counts.physical, counts.logical);
    EXPECT_GE(logicalProcessorCount(), 1u);
    EXPECT_GE(physicalCoreCount(), 1u);
}

} // namespace
} // namespace Concurrency
