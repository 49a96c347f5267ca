#include "quenlo/physics/ship_filter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Target : OV::MovementFilterTarget {
    void place(const uint32_t* space, const uint32_t* vehicle, const Vector3* p, const float* direction) override
    {
        ++places;
        spaceId = *space;
        vehicleId = *vehicle;
        position = *p;
        yaw = direction[2];
    }
    int places = 0;
    uint32_t spaceId = 0, vehicleId = 0;
    Vector3 position;
    float yaw = 0.f;
};

struct Link : OV::ServerRoundTrip {
    double roundTripTime() const override { return rtt; }
    double rtt = 0.0;
};

// The trace file is made once per process, in the directory current at the
// first line; every filter test runs in one temporary directory.
class ShipFilterTest : public ::testing::Test {
protected:
    static const std::string& directory()
    {
        static const std::string dir = [] {
            char name[] = "/tmp/ship_filter_XXXXXX";
            return std::string(mkdtemp(name) ? name : "");
        }();
        return dir;
    }
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(previous_, sizeof previous_));
        ASSERT_FALSE(directory().empty());
        ASSERT_EQ(chdir(directory().c_str()), 0);
    }
    void TearDown() override { EXPECT_EQ(chdir(previous_), 0); }

    static std::string trace()
    {
        std::ifstream in(directory() + "/logger.log", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    char previous_[4096] = {};
};

void feed(ShipFilter& filter, int count, double start = 0.0)
{
    const float direction[3] = {0, 0, 0.5f};
    for (int i = 0; i < count; ++i)
        filter.input(start + i, 3, 4, {0, 0, float(start + i)}, {}, direction);
}

TEST_F(ShipFilterTest, OutputFollowsTheHistory)
{
    ShipFilter filter;
    Target target;
    feed(filter, 2);
    filter.output(5.0, target);
    EXPECT_EQ(target.places, 0);

    feed(filter, 1, 2.0); // inputs at 0, 1, 2
    for (double t : {0.0, 100.0}) {
        target.velocity = {9, 9, 9};
        filter.output(t, target);
        EXPECT_EQ(target.position.z, 2.f);
        EXPECT_EQ(target.velocity.z, 0.f);
        EXPECT_EQ(target.spaceId, 3u);
        EXPECT_EQ(target.vehicleId, 4u);
        EXPECT_EQ(target.yaw, 0.5f);
    }

    // Six inputs: four smoothed samples, one velocity; no motion yet.
    feed(filter, 3, 3.0);
    filter.output(100.0, target);
    EXPECT_EQ(target.position.z, 4.5f);
    EXPECT_EQ(target.velocity.z, 0.f);

    // Seven: a velocity of 1 and no acceleration; extrapolated a second on.
    feed(filter, 1, 6.0);
    EXPECT_TRUE(filter.accelerationValid());
    EXPECT_EQ(filter.acceleration().z, 0.f);
    filter.output(6.5, target);
    EXPECT_EQ(target.position.z, 6.5f);
    EXPECT_EQ(target.velocity.z, 1.f);
    filter.output(4.0, target); // never back in time
    EXPECT_EQ(target.position.z, 5.5f);
    EXPECT_EQ(target.velocity.z, 1.f);
}

TEST_F(ShipFilterTest, RoundTripShiftsInputTimes)
{
    Link link;
    link.rtt = 0.2;
    ShipFilter filter(&link);
    feed(filter, 1, 10.0);
    EXPECT_NEAR(filter.samples().previous(0).time, 9.8, 1e-6);
}

TEST_F(ShipFilterTest, SamplesOfOneTimeAddNoMotion)
{
    ShipFilter filter;
    const float direction[3] = {};
    for (int i = 0; i < 8; ++i)
        filter.input(1.0, 1, 1, {0, 0, float(i)}, {}, direction);
    EXPECT_FALSE(filter.accelerationValid());
    Target target;
    filter.output(2.0, target);
    EXPECT_TRUE(std::isfinite(target.position.z));
    EXPECT_EQ(target.velocity.z, 0.f);
}

TEST_F(ShipFilterTest, TraceLinesGoToTheLoggerFile)
{
    const std::string before = trace();
    ShipFilter first, second;
    feed(first, 7);
    feed(second, 8, 100.0);
    const std::string after = trace();
    ASSERT_EQ(after.substr(0, before.size()), before);
    EXPECT_EQ(after.substr(before.size()),
              "[0.000000]Filter 1.000000 / 1.000000/ 0.000000, 1.000000 - 1.000000\r\n"
              "[0.000000]Filter 1.000000 / 1.000000/ 0.000000, 1.000000 - 1.000000\r\n"
              "[0.000000]Filter 1.000000 / 1.000000/ 0.000000, 1.000000 - 1.000000\r\n");
}

} // namespace
