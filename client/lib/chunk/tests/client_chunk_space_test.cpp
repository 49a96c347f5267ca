#include "chunk/client_chunk_space.h"

#include "chunk/chunk_manager.h"
#include "chunk/chunk_space.h"
#include "chunk/tests/space_fixture.h"
#include "cstdmf/log.h"
#include "cstdmf/task_manager.h"
#include "cstdmf/tests/app_log_capture.h"

#include <gtest/gtest.h>

namespace {

using chunk_test::GridSpace;

class FakeGraph : public SpaceSceneGraph {
public:
    explicit FakeGraph(uint16_t nodes) : nodes_(nodes) {}
    uint16_t nodeCount() const override { return nodes_; }
    void setActive(bool active) override { active_ = active; }
    void debugReport() const override
    {
        OV_LOG(Logging::Level::Warning, "SceneGraph", "SceneGraph has nodes: {}.", nodes_);
    }
    bool active_ = false;

private:
    uint16_t nodes_;
};

class FakeWorld : public ChunkWorldServices {
public:
    explicit FakeWorld(uint16_t nodes) : nodes_(nodes) {}
    bool cameraNearPlane(float&) const override { return false; }
    void removeFinishedEffects() override {}
    std::unique_ptr<SpaceSceneGraph> createSceneGraph(uint32_t) override { return std::make_unique<FakeGraph>(nodes_); }

private:
    uint16_t nodes_;
};

// Leaves its ticking set during its own tick.
class Ticker : public ChunkItem {
public:
    Ticker() { setWantFlags(kWantsTick); }
    void tick(float dTime) override
    {
        ticked += dTime;
        if (leaveOnTick)
            toss(nullptr);
    }
    float ticked = 0.f;
    bool leaveOnTick = false;
};

TEST(ClientChunkSpaceTest, TickingItemsFollowTheirChunkAndMayLeaveDuringTheirTick)
{
    GridSpace grid;
    Chunk* chunk = grid.space->createChunk(0, 0);
    SmartPointer<Ticker> stay(new Ticker);
    SmartPointer<Ticker> leave(new Ticker);
    leave->leaveOnTick = true;
    chunk->addStaticItem(stay);
    chunk->addStaticItem(leave);
    EXPECT_EQ(grid.space->tickingItemCount(), 0u) << "not before binding";
    grid.space->BaseChunkSpace::finishLoading();
    EXPECT_EQ(grid.space->tickingItemCount(), 2u);
    grid.space->tick(0.5f);
    EXPECT_EQ(stay->ticked, 0.5f);
    EXPECT_EQ(leave->ticked, 0.5f);
    EXPECT_EQ(grid.space->tickingItemCount(), 1u);
    grid.space->clear();
    EXPECT_EQ(grid.space->tickingItemCount(), 0u);
}

TEST(ClientChunkSpaceTest, LeaksAreCheckedFourTimesAndReportedOnce)
{
    FakeWorld world(5);
    ChunkManager::instance().setWorldServices(&world);
    TaskManager tasks;
    ChunkManager::instance().setTaskManager(&tasks);
    {
        GridSpace grid(95);
        ChunkManager::instance().setWorldServices(nullptr);
        OVTest::AppLogCapture log;
        grid.space->delMapping();
        // One check now, then three through the queue, run here by hand.
        EXPECT_EQ(tasks.pendingCount(), 1u);
        const auto reports = [&] {
            size_t n = 0;
            for (const auto& r : log.records())
                n += r.text == "SceneGraph has nodes: 5." ? 1 : 0;
            return n;
        };
        EXPECT_EQ(reports(), 0u);
        tasks.startThreads("Leaks", 1);
        for (int i = 0; i < 10000 && reports() == 0; ++i) {
            tasks.tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(reports(), 1u);
    }
    tasks.stopAll(true, true);
    ChunkManager::instance().setTaskManager(nullptr);
}

TEST(ClientChunkSpaceTest, ACleanSpaceLogsAndQueuesNothing)
{
    FakeWorld world(1);
    ChunkManager::instance().setWorldServices(&world);
    TaskManager tasks;
    ChunkManager::instance().setTaskManager(&tasks);
    {
        GridSpace grid(96);
        ChunkManager::instance().setWorldServices(nullptr);
        OVTest::AppLogCapture log;
        grid.space->delMapping();
        EXPECT_EQ(tasks.pendingCount(), 0u);
        for (const auto& r : log.records())
            EXPECT_NE(r.category, "SceneGraph");
    }
    ChunkManager::instance().setTaskManager(nullptr);
}

TEST(ClientChunkSpaceTest, CameraSwitchesTheSceneGraph)
{
    FakeWorld world(1);
    ChunkManager::instance().setWorldServices(&world);
    GridSpace grid(97);
    ChunkManager::instance().setWorldServices(nullptr);
    auto& graph = static_cast<FakeGraph&>(*grid.space->sceneGraph());
    grid.space->activateContent();
    EXPECT_TRUE(graph.active_);
    grid.space->deactivateContent();
    EXPECT_FALSE(graph.active_);
}

TEST(ChunkSpaceTransformTest, MapsTheCameraSpaceGridOntoTheUnitSquare)
{
    Vector4 value{9, 9, 9, 9};
    ChunkManager::instance().setCameraSpace(nullptr);
    EXPECT_TRUE(chunkSpaceTransform(value));
    EXPECT_EQ(value.x, 9.f) << "no camera space writes nothing";

    GridSpace grid;
    ChunkManager::instance().setCameraSpace(grid.space);
    EXPECT_TRUE(chunkSpaceTransform(value));
    EXPECT_FLOAT_EQ(value.x, 0.0025f);
    EXPECT_FLOAT_EQ(value.y, -1.f / 300.f);
    EXPECT_FLOAT_EQ(value.z, 0.5f);
    EXPECT_FLOAT_EQ(value.w, 1.f);
}

} // namespace

namespace {

TEST(ClientChunkSpaceTest, ContentIsSwitchedOnlyWhenTheSpaceIsLoaded)
{
    FakeWorld world(1);
    ChunkManager::instance().setWorldServices(&world);
    GridSpace grid(98);
    ChunkManager::instance().setWorldServices(nullptr);
    auto& graph = static_cast<FakeGraph&>(*grid.space->sceneGraph());
    TaskManager tasks;
    ChunkManager::instance().setTaskManager(&tasks);

    ChunkManager::instance().setCameraSpace(grid.space);
    EXPECT_TRUE(grid.space->isActive());
    EXPECT_FALSE(graph.active_) << "not loaded yet";

    grid.space->startLoading(nullptr);
    ASSERT_NE(grid.space->loadingTask(), nullptr);
    grid.space->finishLoading();
    EXPECT_TRUE(graph.active_) << "the camera space activates when it finishes loading";

    ChunkManager::instance().setCameraSpace(grid.space);
    EXPECT_TRUE(graph.active_) << "the same camera space again changes nothing";
    ChunkManager::instance().camera(Matrix::identity(), nullptr);
    EXPECT_FALSE(graph.active_);
    EXPECT_FALSE(grid.space->isActive());
    ChunkManager::instance().setTaskManager(nullptr);
}

} // namespace
