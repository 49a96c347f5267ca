#include "cstdmf/crash_report.h"

#include "cstdmf/executable_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class ScriptedFacts final : public OVUtil::SystemFacts {
public:
    bool processCounters = true;

    OVUtil::OSVersion osVersion() const override { return {6, 1, 1, {}}; }
    uint16_t processorArchitecture() const override { return OVUtil::ArchitectureAmd64; }
    bool memoryStatus(OVUtil::MemoryStatus& bytes) const override
    {
        bytes.memoryLoad = 37;
        bytes.totalPhys = 8000 << 10;
        bytes.availPhys = 5000 << 10;
        bytes.totalPageFile = 12000 << 10;
        bytes.availPageFile = 9000 << 10;
        bytes.totalVirtual = 4000 << 10;
        bytes.availVirtual = 1000 << 10;
        return true;
    }
    bool processMemory(OVUtil::ProcessMemoryCounters& bytes) const override
    {
        bytes.workingSetSize = 1000 << 10;
        bytes.pagefileUsage = 600 << 10;
        bytes.privateUsage = 800 << 10;
        return processCounters;
    }
    uint32_t tickCount() const override { return 0; }
};

std::string systemInfoText(const ScriptedFacts& facts)
{
    OVUtil::SystemInfo info(facts);
    info.queryOSVersion();
    char buffer[CriticalErrorHelper::reportSize];
    ZU::StringBuilder report(buffer, sizeof(buffer));
    CriticalErrorHelper::systemInfo(report, info);
    return buffer;
}

TEST(CrashReportTest, SystemInfoListsTheSystemAndTheMemoryInKiB)
{
    EXPECT_EQ(systemInfoText(ScriptedFacts{}),
              "\nSystem info:\n"
              "\tOS Name: Windows 7\n"
              "\tOS Version: 6.1 SP1\n"
              "\tOS Architecture: x86_64\n"
              "\n\nMemory info:\n"
              "\tVirtual memory: 3000Kb/4000Kb (75%)\n"
              // The working set against the smaller of physical and virtual memory.
              "\tWorking set (process physical memory): 1000Kb/4000Kb (25%)\n"
              // The larger of page-file and private usage against the smaller of
              // the commit limit and virtual memory.
              "\tCommit charge (working set + process page file usage): 800Kb/4000Kb (20%)\n"
              "\tGlobal physical memory: 3000Kb/8000Kb (37%)\n"
              "\tGlobal commitable memory (physical + pagefile): 3000Kb/12000Kb (25%)\n"
              "\n\n");
}

TEST(CrashReportTest, SystemInfoSaysWhenProcessFiguresAreMissing)
{
    ScriptedFacts facts;
    facts.processCounters = false;
    const std::string text = systemInfoText(facts);
    EXPECT_NE(text.find("\tVirtual memory: 3000Kb/4000Kb (75%)\n"
                        "\tWorking set and commit charge info unavailable\n"
                        "\tGlobal physical memory: "),
              std::string::npos)
        << text;
}

TEST(CrashReportTest, HeaderNamesTheProgramAndTheLocalTime)
{
    char buffer[512];
    ZU::StringBuilder report(buffer, sizeof(buffer));
    CriticalErrorHelper::writeReportHeader(report);
    const std::string text = buffer;
    const std::string start = "Application " + OVUtil::getExecutablePathW() + " crashed at ";
    ASSERT_TRUE(text.starts_with(start)) << text;
    // "2024-11-26T10:29:38+0300", then the message heading.
    const std::string time = text.substr(start.size());
    const std::string shape = "dddd-dd-ddTdd:dd:dd?dddd\n\nMessage:\n";
    ASSERT_EQ(time.size(), shape.size()) << time;
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == 'd')
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(time[i]))) << time;
        else if (shape[i] == '?')
            EXPECT_TRUE(time[i] == '+' || time[i] == '-') << time;
        else
            EXPECT_EQ(time[i], shape[i]) << time;
    }
}

// Points the crash files elsewhere for a while; back to the tests' own
// folder (see crash_folder_environment.cpp) afterwards.
class ScopedCrashFolder {
public:
    explicit ScopedCrashFolder(const char* folder) { EXPECT_TRUE(CriticalErrorHelper::setCrashFolder(folder)); }
    ~ScopedCrashFolder() { CriticalErrorHelper::setCrashFolder(std::getenv("OV_TEST_CRASH_FOLDER")); }
};

TEST(CrashReportTest, CrashFilesAreNamedAfterTheProgramAndTheTimeOfTheCrash)
{
    const ScopedCrashFolder folder("/var/crashes/");
    char first[CriticalErrorHelper::pathSize];
    char second[CriticalErrorHelper::pathSize];
    ASSERT_TRUE(CriticalErrorHelper::crashFilePath(".crash", first, sizeof(first)));
    ASSERT_TRUE(CriticalErrorHelper::crashFilePath(".dmp", second, sizeof(second)));
    const std::string crash = first;
    const std::string prefix = "/var/crashes/" + OVUtil::getExecutableName() + "-";
    EXPECT_TRUE(crash.starts_with(prefix)) << crash;
    EXPECT_EQ(crash.size(), prefix.size() + std::string("YYYY-mm-dd_HH-MM-SS.crash").size());
    // One crash, one time: both files carry the same stamp.
    EXPECT_EQ(crash.substr(0, crash.size() - 6), std::string(second).substr(0, crash.size() - 6));

    char tooSmall[16];
    EXPECT_FALSE(CriticalErrorHelper::crashFilePath(".crash", tooSmall, sizeof(tooSmall)));
    EXPECT_FALSE(CriticalErrorHelper::setCrashFolder(std::string(CriticalErrorHelper::pathSize, 'x')));
}

} // namespace
