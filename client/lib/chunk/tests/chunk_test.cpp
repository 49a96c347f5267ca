#include "chunk/chunk.h"

#include "chunk/chunk_space.h"
#include "chunk/tests/space_fixture.h"
#include "cstdmf/tests/app_log_capture.h"
#include "cstdmf/tests/temp_dir.h"
#include "resmgr/ov_resource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Items of the sections "testBox": a "fail" child makes the creation fail.
ChunkItemFactory::Result makeBox(Chunk* chunk, DataSectionPtr section)
{
    if (section->readBool("fail"))
        return {false, nullptr, section->readString("why")};
    SmartPointer<ChunkItem> item(new ChunkItem);
    chunk->addStaticItem(item);
    return {true, item, {}};
}

class Progress : public Chunk::LoadingInterface {
public:
    bool isCancelled() const override { return cancelAfter >= 0 && checks++ >= cancelAfter; }
    bool setProgress(float, float) override { return true; }
    bool advance(float) override { return true; }
    int cancelAfter = -1;
    mutable int checks = 0;
};

class ChunkLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_.write("sp/space.settings", "<space.settings><chunkSize>100</chunkSize></space.settings>");
        root_.write("sp/00000000o.chunk",
                    "<root><testBox/><mystery/><testBox/><testBox><fail>true</fail><why>bad box</why></testBox>"
                    "<testBox><fail>true</fail></testBox></root>");
        root_.write("sp/00010000o.chunk", "<root><testBox/><mystery/><testBox/></root>");
        OVResource::init(root_.path().string(), false);
        space_ = ChunkManager::instance().space(70, true);
        ASSERT_NE(space_->setMapping(Matrix::identity(), "sp", false), nullptr);
    }
    void TearDown() override
    {
        space_.reset();
        OVResource::fini();
    }

    OVTest::TempDir root_;
    ChunkItemFactory factory_{"testBox", 0, &makeBox};
    SmartPointer<ChunkSpace> space_;
};

TEST_F(ChunkLoadTest, UnknownSectionsAreSkippedAndFailuresLoggedPerItem)
{
    Progress progress;
    Chunk* good = space_->createChunk(1, 0);
    EXPECT_TRUE(good->load(progress));
    EXPECT_EQ(good->items().size(), 2u);
    EXPECT_TRUE(good->isLoaded());
    EXPECT_TRUE(good->load(progress)) << "a loaded chunk reads nothing again";
    EXPECT_EQ(good->items().size(), 2u);

    OVTest::AppLogCapture log;
    Chunk* bad = space_->createChunk(0, 0);
    EXPECT_FALSE(bad->load(progress));
    EXPECT_EQ(bad->items().size(), 2u) << "the items that loaded stay";
    std::vector<std::string> lines;
    for (const auto& record : log.records())
        if (record.level == Logging::Level::Error)
            lines.push_back(record.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"Failed to load item testBox: bad box\n",
                                               "Failed to load item testBox\n", "Failed to load chunk 00000000o\n"}));
}

TEST_F(ChunkLoadTest, MissingFileCountsAsLoadedWithoutALog)
{
    Progress progress;
    OVTest::AppLogCapture log;
    Chunk* chunk = space_->createChunk(5, 5);
    EXPECT_FALSE(chunk->load(progress));
    EXPECT_TRUE(chunk->isLoaded());
    EXPECT_TRUE(log.records().empty());
}

TEST_F(ChunkLoadTest, CancellingStopsAfterTheCurrentItem)
{
    Progress progress;
    progress.cancelAfter = 1;
    Chunk* chunk = space_->createChunk(1, 0);
    EXPECT_TRUE(chunk->load(progress));
    EXPECT_EQ(chunk->items().size(), 1u);
}

TEST_F(ChunkLoadTest, BindingTossesItemsInAndUnloadTossesThemOut)
{
    Progress progress;
    Chunk* chunk = space_->createChunk(1, 0);
    chunk->load(progress);
    const SmartPointer<ChunkItem> first = chunk->items()[0];
    EXPECT_EQ(first->chunk(), nullptr);
    space_->BaseChunkSpace::finishLoading();
    EXPECT_EQ(first->chunk(), chunk);
    chunk->unload();
    EXPECT_EQ(first->chunk(), nullptr);
    EXPECT_TRUE(chunk->items().empty());
    EXPECT_FALSE(chunk->isLoaded());
    EXPECT_FALSE(chunk->isBound());
}

} // namespace
