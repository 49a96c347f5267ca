#include "entitydef/volatile_info.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "cstdmf/tests/scoped_capture.h"
#include "resmgr/binary_block.h"
#include "resmgr/xml_section.h"

namespace {

DataSectionPtr volatileSection(const std::string& keys)
{
    const std::string xml = "<Volatile>" + keys + "</Volatile>";
    return XMLSection::createFromBinary("Volatile", new BinaryBlock(xml.data(), xml.size()));
}

TEST(VolatileInfo, PrioritiesAreSquaresOfTheirNumbers)
{
    constexpr float kMax = std::numeric_limits<float>::max();
    const struct {
        const char* keys;
        float position, yaw, pitch, roll;
    } cases[] = {
        {"<position> 10 </position>", 100.f, -1.f, -1.f, -1.f},
        {"<yaw/>", -1.f, kMax, -1.f, -1.f},
        {"<yaw> -1 </yaw><pitch> -3 </pitch>", -1.f, kMax, 9.f, -1.f},
        {"<yaw> 10 </yaw><pitch> 5 </pitch><roll> 2 </roll>", -1.f, 100.f, 25.f, 4.f},
    };
    for (const auto& test : cases) {
        OV::VolatileInfo info;
        ASSERT_TRUE(info.parse(volatileSection(test.keys))) << test.keys;
        EXPECT_EQ(info.positionPriority(), test.position) << test.keys;
        EXPECT_EQ(info.yawPriority(), test.yaw) << test.keys;
        EXPECT_EQ(info.pitchPriority(), test.pitch) << test.keys;
        EXPECT_EQ(info.rollPriority(), test.roll) << test.keys;
    }
}

TEST(VolatileInfo, DirectionPrioritiesMustDescend)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<yaw> 5 </yaw><pitch> 10 </pitch>", "yaw < pitch"},
        {"<yaw> 10 </yaw><pitch> 5 </pitch><roll> 7 </roll>", "pitch < roll"},
        {"<pitch> 1 </pitch>", "yaw < pitch"},
    };
    for (const auto& [keys, which] : cases) {
        Logging::testing::ScopedCapture capture;
        OV::VolatileInfo info;
        EXPECT_FALSE(info.parse(volatileSection(keys))) << keys;
        const auto records = capture.records();
        ASSERT_EQ(records.size(), 1u) << keys;
        EXPECT_EQ(records[0].text, std::string("VolatileInfo::parse: Invalid direction priorities (") + which +
                                       "). The values for yaw, pitch and roll must be descending.\n");
        EXPECT_EQ(records[0].level, Logging::Level::Error);
        EXPECT_EQ(records[0].category, "Other");
    }
}

TEST(VolatileInfo, NoSectionLeavesThePrioritiesAndASectionReplacesAllFour)
{
    OV::VolatileInfo info;
    Logging::testing::ScopedCapture quiet;
    EXPECT_FALSE(info.parse(volatileSection("<position> 2 </position><roll> 1 </roll>"))) << "values kept all the same";
    ASSERT_TRUE(info.parse(nullptr));
    EXPECT_EQ(info.positionPriority(), 4.f);
    ASSERT_TRUE(info.parse(volatileSection("<yaw> 3 </yaw>")));
    EXPECT_EQ(info.positionPriority(), -1.f);
    EXPECT_EQ(info.yawPriority(), 9.f);
}

} // namespace
