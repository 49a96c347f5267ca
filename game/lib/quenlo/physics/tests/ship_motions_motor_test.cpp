#include "quenlo/physics/ship_motions_motor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {

using Physics::ShipMotionsMotor;

// The sea's query service as the water system gives it: ids from 1, one
// store of 2048 points, heights of a submission a frame after it.
class FakeWaves : public Physics::WaveQueries {
public:
    bool hasQuery(uint32_t id) const override
    {
        ++calls;
        return queries.count(id) != 0;
    }
    uint32_t createQuery() override
    {
        ++calls;
        queries[next] = {};
        return next++;
    }
    bool getQueryResults(uint32_t id, std::vector<float>& heights) override
    {
        ++calls;
        const auto it = queries.find(id);
        if (it == queries.end() || !it->second.ready)
            return false;
        heights = it->second.heights;
        return true;
    }
    void setQueryPoints(uint32_t id, const std::vector<Vector2>& points) override
    {
        ++calls;
        const auto it = queries.find(id);
        if (it == queries.end())
            return;
        if (it->second.size == 0) {
            if (fill + points.size() >= 2048)
                return;
            it->second.size = uint32_t(points.size());
            fill += uint32_t(points.size());
        }
        it->second.pending = points;
    }
    void removeQuery(uint32_t id) override
    {
        ++calls;
        queries.erase(id);
        if (queries.empty())
            fill = 0;
    }
    // The frame's readback: heights of what was submitted.
    void readBack()
    {
        for (auto& [id, q] : queries)
            if (!q.pending.empty()) {
                q.heights.clear();
                for (const Vector2& p : q.pending)
                    q.heights.push_back(waveHeight + 0.f * p.x);
                q.ready = true;
            }
    }

    struct Query {
        std::vector<Vector2> pending;
        std::vector<float> heights;
        uint32_t size = 0;
        bool ready = false;
    };
    std::map<uint32_t, Query> queries;
    uint32_t next = 1;
    uint32_t fill = 0;
    float waveHeight = 0.f;
    mutable int calls = 0;
};

struct Surroundings : Physics::MotorSurroundings {
    Surroundings()
    {
        sea_.queries = &waves;
        sea_.shipMasks = &masks;
        sea_.shipDeforms = &deforms;
    }
    Physics::Sea* sea() override { return present ? &sea_ : nullptr; }
    bool hasCameraSpace() const override { return true; }

    FakeWaves waves;
    std::vector<Matrix> masks;
    std::vector<Physics::ShipDeform> deforms;
    Physics::Sea sea_;
    bool present = true;
};

struct Hull : Physics::MotorModel {
    std::optional<BoundingBox> visualBounds() const override { return box; }
    bool visible() const override { return true; }
    BoundingBox box{{-2, -1, -10}, {2, 3, 10}};
};

Matrix at(float x, float y, float z)
{
    Matrix m = Matrix::identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

TEST(ShipMotionsMotorTest, OffUntilTheWeightIsSet)
{
    Surroundings world;
    ShipMotionsMotor motor(&world);
    Matrix m = at(1, 2, 3);
    m.m[0][1] = 0.5f;
    EXPECT_EQ(motor.update(false, false, 0.1f, 0, m), m);
    EXPECT_EQ(world.waves.calls, 0);

    motor.setScale(1, 1, 0.00009f);
    EXPECT_EQ(motor.update(false, false, 0.1f, 0, m), m);
    EXPECT_EQ(world.waves.calls, 0);

    // On: the first frame registers a query and passes the matrix through.
    motor.setScale(1, 1, 0.0001f);
    EXPECT_EQ(motor.update(false, false, 0.1f, 0, m), m);
    EXPECT_EQ(motor.waveQueryId(), 1u);
    EXPECT_TRUE(world.waves.hasQuery(1));
}

TEST(ShipMotionsMotorTest, MotionChecksAndLimit)
{
    ShipMotionsMotor motor;
    EXPECT_STREQ(motor.addMotion(2, 0, 1, 1, 0), "invalid ship motion type");
    EXPECT_STREQ(motor.addMotion(-1, 0, 1, 1, 0), "invalid ship motion type");
    EXPECT_STREQ(motor.addMotion(0, 3, 1, 1, 0), "invalid ship motion axis");
    EXPECT_STREQ(motor.addMotion(1, -1, 1, 1, 0), "invalid ship motion axis");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(motor.addMotion(1, 1, 1, 1, 0), nullptr);
    EXPECT_STREQ(motor.addMotion(1, 1, 1, 1, 0), "too many ship motions");
}

TEST(ShipMotionsMotorTest, ScriptedRotationWithoutASea)
{
    ShipMotionsMotor motor;
    motor.setScale(1, 2, 1);
    ASSERT_EQ(motor.addMotion(0, 0, 0.1f, 1, 0), nullptr);
    motor.setMotionPhase(float(M_PI / 2));
    const Matrix result = motor.update(false, false, 0, 0, at(0, 0, 0));
    // 0.1 rad about x, doubled by the amplitude scale.
    EXPECT_NEAR(std::atan2(result.m[1][2], result.m[1][1]), 0.2f, 1e-6f);
    EXPECT_EQ(result.m[0][0], 1.f);

    motor.setScale(1, 1, 1);
    ASSERT_EQ(motor.addMotion(1, 1, 0.5f, 1, 0), nullptr);
    motor.setMotionPhase(float(M_PI / 2) - 0.25f);
    const Matrix moved = motor.update(false, false, 0.25f, 0, at(0, 10, 0));
    EXPECT_NEAR(motor.motionPhase(), M_PI / 2, 1e-6);
    // The lift acts along the model's own y, turned by the rotation motion.
    EXPECT_NEAR(moved.m[3][1], 10.f + 0.5f * std::cos(0.1f), 1e-5f);
}

TEST(ShipMotionsMotorTest, InitShapesTheBodyAndKeepsTheHullWithoutAModel)
{
    Hull hull;
    ShipMotionsMotor motor;
    motor.init(&hull, 5000.f, true);
    EXPECT_EQ(motor.body().mass, 1650000.f);
    const Matrix footprint = motor.footprint();
    // 20 long, 4 wide, 4 high: the width rule applies, the height rule not.
    EXPECT_FLOAT_EQ(footprint.m[0][0], 2.f * 0.55f);
    EXPECT_FLOAT_EQ(footprint.m[2][2], 10.f * 0.8f);
    EXPECT_EQ(footprint.m[1][1], 0.f);

    motor.init(&hull, 5000.f, false);
    EXPECT_EQ(motor.body().mass, 5000.f);
    motor.init(nullptr, 5000.f, false);
    EXPECT_EQ(motor.footprint(), footprint);
}

TEST(ShipMotionsMotorTest, WavesRockTheBodyAndFeedTheDeformation)
{
    Surroundings world;
    Hull hull;
    {
        ShipMotionsMotor motor(&world);
        motor.init(&hull, 1e6f, false);
        motor.setScale(1, 1, 1);
        const Matrix m = at(0, 0, 0);
        EXPECT_EQ(motor.update(false, false, 0.02f, 0.7f, m), m); // registers
        EXPECT_EQ(motor.update(false, false, 0.02f, 0.7f, m), m); // no heights yet
        EXPECT_TRUE(world.deforms.empty());

        // Flat water at the hull's centre line: nothing moves.
        world.waves.readBack();
        EXPECT_EQ(motor.update(false, false, 0.02f, 0.7f, m), m);
        EXPECT_EQ(motor.body().linearVelocity.y, 0.f);
        ASSERT_EQ(world.deforms.size(), 1u);
        EXPECT_EQ(world.deforms[0].value, 0.7f);
        EXPECT_FLOAT_EQ(world.deforms[0].massThousands, 1000.f);
        EXPECT_EQ(world.masks.size(), 1u);

        // A crest under the whole hull lifts it.
        world.waves.waveHeight = 0.5f;
        world.waves.readBack();
        motor.update(false, false, 0.02f, 0.7f, m);
        EXPECT_GT(motor.body().linearVelocity.y, 0.f);
        EXPECT_FLOAT_EQ(motor.shipFrontWaveDist(), 0.5f);
        EXPECT_FLOAT_EQ(motor.shipBackWaveDist(), 0.5f);
        for (int i = 0; i < 20; ++i) {
            world.waves.readBack();
            const Matrix r = motor.update(false, false, 0.02f, 0.7f, m);
            ASSERT_TRUE(std::isfinite(r.m[3][1]));
        }
        EXPECT_GT(motor.body().position.y, 0.f);

        // Deep enough under water, a diving vessel takes the scripted pose.
        EXPECT_EQ(motor.update(false, true, 0.02f, 0.7f, at(0, -1, 0)), at(0, -1, 0));
    }
    // The motor let its query go.
    EXPECT_TRUE(world.waves.queries.empty());
}

TEST(ShipMotionsMotorTest, UpdateBeforeInitSamplesRealPoints)
{
    Surroundings world;
    ShipMotionsMotor motor(&world);
    motor.setScale(1, 1, 1);
    motor.update(false, false, 0.02f, 0, at(0, 0, 0));
    motor.update(false, false, 0.02f, 0, at(0, 0, 0));
    world.waves.waveHeight = 0.1f;
    world.waves.readBack();
    const Matrix r = motor.update(false, false, 0.02f, 0, at(0, 0, 0));
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(std::isfinite(r.m[i][k]));
}

TEST(QuaternionRotateTest, QuarterTurnsAboutEachAxis)
{
    const float s = std::sqrt(0.5f);
    const Vector3 x = Physics::rotateVector({0, 0, s, s}, {1, 0, 0});
    EXPECT_NEAR(x.y, 1.f, 1e-6f);
    const Vector3 z = Physics::rotateVector({0, s, 0, s}, {0, 0, 1});
    EXPECT_NEAR(z.x, 1.f, 1e-6f);
}

} // namespace
