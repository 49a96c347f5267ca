#include "chunk/load_space_task.h"

#include "chunk/chunk_manager.h"
#include "chunk/chunk_space.h"
#include "cstdmf/task_manager.h"
#include "cstdmf/tests/app_log_capture.h"
#include "cstdmf/tests/temp_dir.h"
#include "resmgr/ov_resource.h"
#include "resmgr/xml_section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

ChunkItemFactory::Result makeCrate(Chunk* chunk, DataSectionPtr)
{
    SmartPointer<ChunkItem> item(new ChunkItem);
    chunk->addStaticItem(item);
    return {true, item, {}};
}

// A task manager without workers: tests run the background half by hand
// and the main-thread half with tick.
class LoadSpaceTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_.write("sea/space.settings",
                    "<space.settings><chunkSize>100</chunkSize><bounds><minX>0</minX><maxX>1</maxX></bounds>"
                    "</space.settings>");
        root_.write("sea/00000000o.chunk", "<root><crate/><crate/></root>");
        root_.write("sea/00010000o.chunk", "<root><crate/></root>");
        OVResource::init(root_.path().string(), false);
        ChunkManager::instance().setTaskManager(&tasks_);
        initManager(true);
        space_ = ChunkManager::instance().space(80, true);
    }
    void TearDown() override
    {
        space_.reset();
        ChunkManager::instance().fini();
        ChunkManager::instance().setTaskManager(nullptr);
        OVResource::fini();
    }
    void initManager(bool useChunks)
    {
        std::istringstream xml(std::string("<root><chunkManager><useChunks>") + (useChunks ? "true" : "false") +
                               "</useChunks></chunkManager></root>");
        ChunkManager::instance().fini();
        ChunkManager::instance().init(nullptr, XMLSection::createFromStream("root", xml), nullptr);
    }
    static std::vector<std::string> texts(const OVTest::AppLogCapture& log)
    {
        std::vector<std::string> out;
        for (const auto& record : log.records())
            if (record.category == "Chunk")
                out.push_back(record.text);
        return out;
    }
    static bool contains(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    OVTest::TempDir root_;
    ChunkItemFactory factory_{"crate", 0, &makeCrate};
    TaskManager tasks_;
    SmartPointer<ChunkSpace> space_;
};

TEST_F(LoadSpaceTaskTest, ChunksLoadInTheBackgroundAndBindOnTheMainThread)
{
    OVTest::AppLogCapture log;
    space_->setMapping(Matrix::identity(), "sea", false);
    int calls = 0;
    float progressAtCall = 0.f;
    space_->startLoading([&] {
        ++calls;
        progressAtCall = space_->loadingProgress();
    });
    space_->startLoading([&] { ADD_FAILURE() << "a second start drops its callback"; });
    ASSERT_EQ(tasks_.pendingCount(), 1u);
    SmartPointer<LoadSpaceTask> task = space_->loadingTask();

    task->doBackgroundTask(tasks_);
    EXPECT_FLOAT_EQ(space_->loadingProgress(), 2.f / 3.f);
    EXPECT_EQ(space_->chunks().size(), 2u);
    EXPECT_FALSE(space_->isLoaded());
    EXPECT_EQ(space_->chunks()[0]->items()[0]->chunk(), nullptr) << "not bound before the main thread";

    tasks_.tick();
    EXPECT_TRUE(space_->isLoaded());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(progressAtCall, 1.f);
    EXPECT_EQ(space_->loadingTask(), nullptr);
    EXPECT_EQ(space_->chunks()[0]->items()[1]->chunk(), space_->chunks()[0].get());

    const auto lines = texts(log);
    EXPECT_TRUE(contains(lines, "Falling back to load sea/ from chunks\n"));
    EXPECT_TRUE(contains(lines, "Space binding - sea/\n"));
    task.reset();
    tasks_.stopAll(true, true);
    EXPECT_TRUE(contains(texts(log), "Space loading finished - sea/\n"));
}

TEST_F(LoadSpaceTaskTest, ProgressIsCappedAtTheTotal)
{
    space_->setMapping(Matrix::identity(), "sea", false);
    LoadSpaceTask task(space_, nullptr, nullptr);
    task.incRef(); // held on the stack
    EXPECT_TRUE(task.setProgress(7.f, 5.f));
    EXPECT_FLOAT_EQ(space_->loadingProgress(), 5.f / 6.f);
    task.cancel();
    EXPECT_FALSE(task.advance(1.f));
}

TEST_F(LoadSpaceTaskTest, MappingWithLoadNowQueuesOneTaskAtPriority64)
{
    ASSERT_NE(space_->setMapping(Matrix::identity(), "sea", true), nullptr);
    EXPECT_EQ(tasks_.pendingCount(), 1u);
    EXPECT_NE(space_->loadingTask(), nullptr);
    EXPECT_EQ(ChunkSpace::kLoadingPriority, 64);
}

TEST_F(LoadSpaceTaskTest, ACancelledTaskBindsNothing)
{
    OVTest::AppLogCapture log;
    space_->setMapping(Matrix::identity(), "sea", false);
    int calls = 0;
    space_->startLoading([&] { ++calls; });
    SmartPointer<LoadSpaceTask> task = space_->loadingTask();
    space_->delMapping();
    EXPECT_TRUE(task->isCancelled());

    task->doBackgroundTask(tasks_);
    tasks_.tick();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(space_->isLoaded());
    EXPECT_TRUE(space_->chunks().empty());
    EXPECT_TRUE(contains(texts(log), "Space loading canceled sea/\n"));
    EXPECT_FALSE(contains(texts(log), "Space binding - sea/\n"));
}

TEST_F(LoadSpaceTaskTest, RemappingNeverBindsTheOldFolderUnderTheNewMapping)
{
    space_->setMapping(Matrix::identity(), "sea", false);
    space_->startLoading(nullptr);
    SmartPointer<LoadSpaceTask> old = space_->loadingTask();
    space_->setMapping(Matrix::identity(), "sea", false);
    EXPECT_TRUE(old->isCancelled());
    EXPECT_EQ(space_->loadingTask(), nullptr);
    old->doBackgroundTask(tasks_);
    tasks_.tick();
    EXPECT_TRUE(space_->chunks().empty());
}

TEST_F(LoadSpaceTaskTest, AFailedBinaryLoadEndsAsACancelledLoad)
{
    initManager(false);
    OVTest::AppLogCapture log;
    space_->setMapping(Matrix::identity(), "sea", false);
    int calls = 0;
    space_->startLoading([&] { ++calls; });
    SmartPointer<LoadSpaceTask> task = space_->loadingTask();
    task->doBackgroundTask(tasks_);
    tasks_.tick();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(space_->isLoaded());
    EXPECT_TRUE(space_->chunks().empty());
    const auto lines = texts(log);
    EXPECT_TRUE(contains(lines, "failed to load sea/space.bin (can't fallback to load from chunks)"));
    EXPECT_TRUE(contains(lines, "Space loading canceled sea/\n"));
}

class FakeBinaryLoader : public BinarySpaceLoader {
public:
    bool loadFromBinary(ChunkSpace& space, Chunk::LoadingInterface& loading) override
    {
        space.createChunk(0, 0);
        return loading.setProgress(1.f, 1.f);
    }
};

TEST_F(LoadSpaceTaskTest, BinaryContentMakesNoChunksFromFiles)
{
    initManager(false);
    FakeBinaryLoader loader;
    ChunkManager::instance().setBinaryLoader(&loader);
    OVTest::AppLogCapture log;
    space_->setMapping(Matrix::identity(), "sea", false);
    space_->startLoading(nullptr);
    space_->loadingTask()->doBackgroundTask(tasks_);
    tasks_.tick();
    ChunkManager::instance().setBinaryLoader(nullptr);
    EXPECT_TRUE(space_->isLoaded());
    EXPECT_EQ(space_->chunks().size(), 1u);
    EXPECT_TRUE(space_->chunks()[0]->items().empty());
    EXPECT_TRUE(contains(texts(log), "Binary content for sea/ was loaded successfully\n"));
}

} // namespace
