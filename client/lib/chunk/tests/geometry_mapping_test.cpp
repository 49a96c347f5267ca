#include "chunk/geometry_mapping.h"

#include "chunk/chunk_space.h"
#include "chunk/tests/space_fixture.h"
#include "cstdmf/tests/app_log_capture.h"
#include "cstdmf/tests/temp_dir.h"
#include "resmgr/ov_resource.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using chunk_test::translation;

std::string settings(const std::string& chunkSize, int minX, int maxX, int minY, int maxY)
{
    return "<space.settings>" + (chunkSize.empty() ? "" : "<chunkSize>" + chunkSize + "</chunkSize>") +
           "<bounds><minX>" + std::to_string(minX) + "</minX><maxX>" + std::to_string(maxX) + "</maxX><minY>" +
           std::to_string(minY) + "</minY><maxY>" + std::to_string(maxY) + "</maxY></bounds></space.settings>";
}

class GeometryMappingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_.write("plain/space.settings", settings("", 0, 0, 0, 0));
        root_.write("wide/space.settings", settings("100", -2, 1, -3, 2));
        root_.write("near/space.settings", settings("100.0003", 0, 0, 0, 0));
        root_.write("off/space.settings", settings("100.001", 0, 0, 0, 0));
        root_.write("half/space.settings", settings("50", 0, 0, 0, 0));
        root_.write("zero/space.settings", settings("0", 0, 0, 0, 0));
        root_.write("nan/space.settings", settings("nan", 0, 0, 0, 0));
        root_.write("huge/space.settings", settings("100", -2000000000, 2000000000, 0, 1));
        root_.write("a/y/space.settings", settings("", 0, 0, 0, 0));
        OVResource::init(root_.path().string(), false);
        space_ = ChunkManager::instance().space(60, true);
    }
    void TearDown() override
    {
        space_.reset();
        OVResource::fini();
    }

    SmartPointer<GeometryMapping> map(const std::string& path, const Matrix& transform = Matrix::identity())
    {
        return new GeometryMapping(space_.get(), transform, path, nullptr);
    }

    OVTest::TempDir root_;
    SmartPointer<ChunkSpace> space_;
};

TEST_F(GeometryMappingTest, CellRangeFollowsBoundsAndTransform)
{
    auto plain = map("plain");
    ASSERT_NE(plain->space(), nullptr);
    EXPECT_EQ(space_->chunkSize(), 100.f) << "a space without chunk size takes the folder's";
    EXPECT_EQ(plain->cells().minX, 0);
    EXPECT_EQ(plain->cells().maxX, 0);

    auto wide = map("wide");
    EXPECT_EQ(wide->cells().minX, -2);
    EXPECT_EQ(wide->cells().maxX, 1);
    EXPECT_EQ(wide->cells().minZ, -3);
    EXPECT_EQ(wide->cells().maxZ, 2);

    auto moved = map("plain", translation(250, 0, -50));
    EXPECT_EQ(moved->cells().minX, 3);
    EXPECT_EQ(moved->cells().maxX, 3);
    EXPECT_EQ(moved->cells().minZ, 0);
    EXPECT_EQ(moved->cells().maxZ, 0);

    Matrix turn;
    turn.setRotateY(float(M_PI / 2));
    auto turned = map("wide", turn);
    EXPECT_EQ(turned->cells().maxX - turned->cells().minX, 5) << "x takes the folder's y extent";
    EXPECT_EQ(turned->cells().maxZ - turned->cells().minZ, 3);
}

TEST_F(GeometryMappingTest, ChunkSizesMustAgreeAndMakeAGrid)
{
    map("plain");
    EXPECT_NE(map("near")->space(), nullptr);
    EXPECT_EQ(space_->chunkSize(), 100.f) << "a near match keeps the space's size";
    for (const char* refused : {"off", "half", "missing", "huge"})
        EXPECT_EQ(map(refused)->space(), nullptr) << refused;

    SmartPointer<ChunkSpace> fresh = ChunkManager::instance().space(61, true);
    for (const char* refused : {"zero", "nan"}) {
        EXPECT_EQ(SmartPointer<GeometryMapping>(new GeometryMapping(fresh.get(), Matrix::identity(), refused, nullptr))
                      ->space(),
                  nullptr)
            << refused;
        EXPECT_EQ(fresh->chunkSize(), 0.f);
    }
}

TEST_F(GeometryMappingTest, PathAndName)
{
    struct Case {
        const char* given;
        const char* path;
        const char* name;
    };
    for (const Case& c : {Case{"a\\y", "a\\y/", "y"}, Case{"a/y/", "a/y//", ""}, Case{"", "/", ""}}) {
        auto m = map(c.given);
        EXPECT_EQ(m->path(), c.path) << c.given;
        EXPECT_EQ(m->name(), c.name) << c.given;
    }
    EXPECT_NE(map("a\\y")->space(), nullptr) << "back-slashes reach the same folder";
}

TEST_F(GeometryMappingTest, SetMappingBuildsTheGridOrRefuses)
{
    OVTest::AppLogCapture log;
    EXPECT_EQ(space_->setMapping(Matrix::identity(), "missing", false), nullptr);
    EXPECT_EQ(space_->mapping(), nullptr);
    ASSERT_FALSE(log.records().empty());
    EXPECT_EQ(log.records().back().text, "ChunkSpace::addMapping: No space settings file found in missing\n");
    EXPECT_EQ(log.records().back().level, Logging::Level::Error);

    GeometryMapping* wide = space_->setMapping(Matrix::identity(), "wide", false);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(space_->mapping().get(), wide);
    EXPECT_EQ(space_->columns().size(), 24u);

    // A second folder replaces the first on a cleared grid.
    SmartPointer<GeometryMapping> old(wide);
    GeometryMapping* plain = space_->setMapping(Matrix::identity(), "plain", false);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(old->condemned());
    EXPECT_EQ(old->space(), nullptr);
    EXPECT_EQ(space_->columns().size(), 1u);

    // A refused folder leaves the mapping held.
    EXPECT_EQ(space_->setMapping(Matrix::identity(), "half", false), nullptr);
    EXPECT_EQ(space_->mapping().get(), plain);
}

} // namespace
