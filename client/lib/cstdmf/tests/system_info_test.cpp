#include "cstdmf/system_info.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using OVUtil::MemoryStatus;
using OVUtil::OSVersion;
using OVUtil::ProcessMemoryCounters;
using OVUtil::SystemInfo;

// Scripted system: a version, an architecture, memory figures that grow by
// 1 MiB per read, and a clock the test moves.
class FakeSystemFacts final : public OVUtil::SystemFacts {
public:
    OSVersion version;
    uint16_t architecture = OVUtil::ArchitectureAmd64;
    bool hasProcessCounters = true;
    uint32_t now = 0;
    mutable uint64_t reads = 0;

    OSVersion osVersion() const override { return version; }
    uint16_t processorArchitecture() const override { return architecture; }

    bool memoryStatus(MemoryStatus& bytes) const override
    {
        ++reads;
        bytes = MemoryStatus{};
        bytes.memoryLoad = 42;
        bytes.totalPhys = reads << 20;
        bytes.availPhys = 1 << 20;
        bytes.totalVirtual = uint64_t{1} << 47;
        return true;
    }

    bool processMemory(ProcessMemoryCounters& bytes) const override
    {
        if (!hasProcessCounters)
            return false;
        bytes = ProcessMemoryCounters{};
        bytes.workingSetSize = reads << 20;
        bytes.privateUsage = 3 << 10;
        return true;
    }

    uint32_t tickCount() const override { return now; }
};

OSVersion windows(uint32_t major, uint32_t minor, uint32_t servicePack)
{
    return OSVersion{major, minor, servicePack, {}};
}

TEST(SystemInfoTest, NamesWindowsVersionsByTheFirstRowReached)
{
    struct Case {
        OSVersion reported;
        uint32_t major, minor, servicePack;
        const char* name;
    };
    const Case cases[] = {
        {windows(6, 1, 1), 6, 1, 1, "Windows 7"},
        {windows(6, 1, 0), 6, 1, 0, "Windows 7"},
        {windows(10, 0, 0), 10, 0, 0, "Windows 10 or later"},
        {windows(10, 5, 3), 10, 0, 0, "Windows 10 or later"},
        {windows(6, 3, 0), 6, 3, 0, "Windows 8.1"},
        {windows(6, 2, 4), 6, 2, 0, "Windows 8"},
        {windows(6, 0, 2), 6, 0, 2, "Windows Vista"},
        {windows(5, 2, 0), 5, 1, 3, "Windows XP"},
        {windows(5, 1, 0), 5, 1, 0, "Windows XP"},
    };
    for (const Case& c : cases) {
        FakeSystemFacts facts;
        facts.version = c.reported;
        SystemInfo info(facts);
        info.queryOSVersion();
        EXPECT_EQ(info.osMajor(), c.major) << c.name;
        EXPECT_EQ(info.osMinor(), c.minor) << c.name;
        EXPECT_EQ(info.servicePack(), c.servicePack) << c.name;
        EXPECT_EQ(info.osName(), c.name);
        EXPECT_EQ(info.architecture(), "x86_64");
    }
}

TEST(SystemInfoTest, AWindowsBelowEveryRowKeepsItsValuesButGetsItsArchitecture)
{
    FakeSystemFacts facts;
    facts.version = windows(5, 0, 4);
    facts.architecture = 12;
    SystemInfo info(facts);
    info.queryOSVersion();
    EXPECT_EQ(info.osMajor(), 0u);
    EXPECT_EQ(info.osName(), "");
    EXPECT_EQ(info.architecture(), "<Unknown>");
}

TEST(SystemInfoTest, AnotherSystemKeepsItsOwnNameAndVersion)
{
    FakeSystemFacts facts;
    facts.version = OSVersion{6, 1, 0, "Debian GNU/Linux 12 (bookworm)"};
    SystemInfo info(facts);
    info.queryOSVersion();
    EXPECT_EQ(info.osName(), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(info.osMajor(), 6u);
    EXPECT_EQ(info.osMinor(), 1u);
    EXPECT_FALSE(OVUtil::isWindowsVersionOrGreater(6, 1, 0, facts));
}

TEST(SystemInfoTest, WindowsVersionTestComparesTheTriple)
{
    FakeSystemFacts facts;
    facts.version = windows(6, 1, 1);
    EXPECT_TRUE(OVUtil::isWindowsVersionOrGreater(6, 1, 1, facts));
    EXPECT_TRUE(OVUtil::isWindowsVersionOrGreater(6, 0, 2, facts));
    EXPECT_FALSE(OVUtil::isWindowsVersionOrGreater(6, 1, 2, facts));
    EXPECT_FALSE(OVUtil::isWindowsVersionOrGreater(6, 2, 0, facts));
}

TEST(SystemInfoTest, NamesEveryArchitectureCode)
{
    EXPECT_STREQ(OVUtil::architectureName(0), "x86");
    EXPECT_STREQ(OVUtil::architectureName(5), "ARM");
    EXPECT_STREQ(OVUtil::architectureName(6), "IA64");
    EXPECT_STREQ(OVUtil::architectureName(9), "x86_64");
    EXPECT_STREQ(OVUtil::architectureName(1), "<Unknown>");
}

TEST(SystemInfoTest, FirstMemoryReadIsNeverSkippedEvenRightAfterBoot)
{
    FakeSystemFacts facts;
    facts.now = 0;
    SystemInfo info(facts);
    info.updateMemoryInfo();
    EXPECT_EQ(info.memoryStatus().totalPhys, 1024u);
    EXPECT_EQ(info.memoryStatus().availPhys, 1024u);
    EXPECT_EQ(info.memoryStatus().memoryLoad, 42u);
    EXPECT_EQ(info.memoryStatus().totalVirtual, uint64_t{1} << 37);
    ASSERT_TRUE(info.processMemoryAvailable());
    EXPECT_EQ(info.processMemory().workingSetSize, 1024u);
    EXPECT_EQ(info.processMemory().privateUsage, 3u);
}

TEST(SystemInfoTest, MemoryRefreshesOnlyAfterMoreThanASecond)
{
    FakeSystemFacts facts;
    facts.now = 0xFFFFFF00; // wraps between the reads
    SystemInfo info(facts);
    info.updateMemoryInfo();
    ASSERT_EQ(info.memoryStatus().totalPhys, 1024u);

    facts.now += 500;
    info.updateMemoryInfo();
    EXPECT_EQ(info.memoryStatus().totalPhys, 1024u);

    facts.now += 500; // exactly 1,000 ms: still too soon
    info.updateMemoryInfo();
    EXPECT_EQ(info.memoryStatus().totalPhys, 1024u);

    facts.now += 1;
    info.updateMemoryInfo();
    EXPECT_EQ(info.memoryStatus().totalPhys, 2048u);
    EXPECT_EQ(info.processMemory().workingSetSize, 2048u);
}

TEST(SystemInfoTest, WithoutProcessCountersOnlyTheMachineFiguresRefresh)
{
    FakeSystemFacts facts;
    facts.hasProcessCounters = false;
    SystemInfo info(facts);
    info.updateMemoryInfo();
    EXPECT_FALSE(info.processMemoryAvailable());
    EXPECT_EQ(info.processMemory().workingSetSize, 0u);
    EXPECT_EQ(info.memoryStatus().totalPhys, 1024u);
}

TEST(SystemInfoTest, HostReportsThisSystem)
{
    SystemInfo info;
    info.queryOSVersion();
    info.updateMemoryInfo();
    EXPECT_FALSE(info.osName().empty());
    EXPECT_GT(info.osMajor(), 0u);
    EXPECT_NE(info.architecture(), "");
    EXPECT_GT(info.memoryStatus().totalPhys, 0u);
    EXPECT_LE(info.memoryStatus().availPhys, info.memoryStatus().totalPhys);
    EXPECT_LE(info.memoryStatus().memoryLoad, 100u);
    EXPECT_GT(info.memoryStatus().totalVirtual, info.memoryStatus().availVirtual);
    ASSERT_TRUE(info.processMemoryAvailable());
    EXPECT_GT(info.processMemory().workingSetSize, 0u);
    EXPECT_GE(info.processMemory().peakWorkingSetSize, info.processMemory().workingSetSize);
}

} // namespace
