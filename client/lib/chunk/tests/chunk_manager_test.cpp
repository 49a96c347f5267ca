#include "chunk/chunk_manager.h"

#include "chunk/chunk_space.h"
#include "chunk/tests/space_fixture.h"
#include "cstdmf/tests/app_log_capture.h"
#include "resmgr/xml_section.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using chunk_test::GridSpace;

size_t countLines(const OVTest::AppLogCapture& log, const std::string& text)
{
    size_t n = 0;
    for (const auto& record : log.records())
        n += record.text == text ? 1 : 0;
    return n;
}

TEST(ChunkManagerTest, SpacesAreMadeOnRequestAndFoundById)
{
    ChunkManager& manager = ChunkManager::instance();
    EXPECT_EQ(manager.space(5, false), nullptr);
    SmartPointer<ChunkSpace> first = manager.space(5, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager.space(5, true), first);
    EXPECT_EQ(manager.space(5, false), first);
    first.reset();
    // The last reference gone, the space leaves the map.
    EXPECT_FALSE(manager.hasSpace(5));
}

TEST(ChunkManagerTest, SpaceZeroIsRefusedWithAnError)
{
    OVTest::AppLogCapture log;
    EXPECT_EQ(ChunkManager::instance().space(0, true), nullptr);
    EXPECT_FALSE(ChunkManager::instance().hasSpace(0));
    EXPECT_EQ(countLines(log, "Somebody tried to create space with NULL Space ID 0\n"), 1u);
}

TEST(ChunkManagerTest, ASecondSpaceForATakenIdDoesNotEraseTheFirst)
{
    SmartPointer<ChunkSpace> first = ChunkManager::instance().space(11, true);
    {
        SmartPointer<ChunkSpace> stray(new ChunkSpace(11));
    }
    EXPECT_EQ(ChunkManager::instance().space(11, false), first);
}

TEST(ChunkManagerTest, ClearAllSpacesKeepsLocalSpacesOnRequest)
{
    GridSpace server(7);
    GridSpace local(ChunkManager::kFirstLocalSpaceId + 1);
    ChunkManager::instance().clearAllSpaces(true);
    EXPECT_EQ(server.space->mapping(), nullptr);
    EXPECT_NE(local.space->mapping(), nullptr);
    ChunkManager::instance().clearAllSpaces(false);
    EXPECT_EQ(local.space->mapping(), nullptr);
}

TEST(ChunkManagerTest, DestroyingAMappedSpaceLogsCleanupThenMappingRemoval)
{
    OVTest::AppLogCapture log;
    {
        GridSpace grid(21);
    }
    std::vector<std::string> lines;
    for (const auto& record : log.records())
        lines.push_back(record.text);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"Space final cleanup [id=21]\n", "Deleting space mapping grid/ [id=21]\n"}));
}

TEST(ChunkManagerTest, CameraFollowsSpacesAndBoundChunks)
{
    ChunkManager& manager = ChunkManager::instance();
    GridSpace grid(30);
    Chunk* chunk = grid.space->createChunk(0, 1);
    const Matrix over = chunk_test::translation(50, 0, 150);

    manager.camera(over, grid.space);
    EXPECT_TRUE(grid.space->isActive());
    EXPECT_EQ(manager.cameraTransform(), over);
    EXPECT_EQ(manager.cameraChunk(), nullptr) << "the chunk is not bound yet";

    grid.space->BaseChunkSpace::finishLoading();
    manager.camera(over, grid.space);
    EXPECT_EQ(manager.cameraChunk(), chunk);

    const Matrix elsewhere = chunk_test::translation(-150, 0, 50);
    manager.camera(elsewhere, nullptr);
    EXPECT_FALSE(grid.space->isActive());
    EXPECT_EQ(manager.cameraSpace(), nullptr);
    EXPECT_EQ(manager.cameraChunk(), nullptr);
    EXPECT_EQ(manager.cameraTransform(), over) << "without a camera space the transform is kept";
}

class FakeForest : public forest::ForestSystem {
public:
    explicit FakeForest(std::vector<std::string>& calls) : calls_(calls) {}
    void init() override { calls_.push_back("init"); }
    void fini() override { calls_.push_back("fini"); }

private:
    std::vector<std::string>& calls_;
};

TEST(ChunkManagerTest, InitReadsTheSwitchesAndFiniReleasesEverything)
{
    ChunkManager& manager = ChunkManager::instance();
    EXPECT_FALSE(manager.fini()) << "not initialised";

    std::istringstream xml("<root><chunkManager><useChunks>true</useChunks></chunkManager></root>");
    std::vector<std::string> calls;
    int context = 0;
    ASSERT_TRUE(manager.init(std::make_unique<FakeForest>(calls), XMLSection::createFromStream("root", xml), &context));
    EXPECT_TRUE(manager.useChunks());
    EXPECT_FALSE(manager.useHeightMapPng());
    EXPECT_EQ(manager.loadContext(), &context);

    GridSpace grid(40);
    manager.setCameraSpace(grid.space);
    EXPECT_TRUE(manager.fini());
    EXPECT_EQ(manager.cameraSpace(), nullptr);
    EXPECT_EQ(grid.space->mapping(), nullptr);
    EXPECT_EQ(manager.forestSystem(), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"init", "fini"}));
    EXPECT_FALSE(manager.initialised());
}

} // namespace

namespace {

TEST(ChunkManagerExitTest, TeardownAtExitReleasesWhatIsLeft)
{
    EXPECT_EXIT(
        {
            ChunkManager& manager = ChunkManager::instance();
            manager.init(nullptr, nullptr, nullptr);
            // One space the camera holds, one held by a static.
            static SmartPointer<ChunkSpace> survivor;
            chunk_test::GridSpace held(50);
            survivor = ChunkManager::instance().space(51, true);
            survivor->setChunkSize(100.f);
            survivor->setMappingGrid(new GeometryMapping(survivor.get(), Matrix::identity(), "s", {0, 0, 0, 0}));
            manager.setCameraSpace(held.space);
            std::exit(manager.initialised() ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}

} // namespace
