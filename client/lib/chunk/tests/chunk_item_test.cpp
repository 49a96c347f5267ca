#include "chunk/chunk_item.h"

#include "chunk/chunk.h"
#include "chunk/tests/space_fixture.h"
#include "cstdmf/tests/app_log_capture.h"
#include "resmgr/xml_section.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

DataSectionPtr section(const std::string& name)
{
    std::istringstream xml("<" + name + "><x>1</x></" + name + ">");
    return XMLSection::createFromStream(name, xml);
}

SmartPointer<ChunkItem> lastMade;

ChunkItemFactory::Result makeItem(Chunk*, DataSectionPtr)
{
    lastMade = new ChunkItem;
    return {true, lastMade, {}};
}

TEST(ChunkTest, IdentifierPrintsTheCellAsTwoSixteenBitFields)
{
    EXPECT_EQ(Chunk::identifierOf(-1, 2), "ffff0002o");
    EXPECT_EQ(Chunk::identifierOf(0x12345, -32768), "23458000o");
    chunk_test::GridSpace grid;
    Chunk* chunk = grid.space->createChunk(-1, 2);
    EXPECT_EQ(chunk->identifier(), "ffff0002o");
    EXPECT_EQ(chunk->resourceName(), "grid/ffff0002o.chunk");
    EXPECT_EQ(chunk->transform(), chunk_test::translation(-100, 0, 200));
    EXPECT_EQ(chunk->worldBounds().min, Vector3(-100, -10000, 200));
    EXPECT_EQ(chunk->worldBounds().max, Vector3(0, 10000, 300));
}

TEST(ChunkItemFactoryTest, HigherPriorityWinsAndEqualsKeepTheFirst)
{
    ChunkItemFactory low("testKind", 0, nullptr);
    EXPECT_EQ(Chunk::factory("testKind"), &low);
    {
        ChunkItemFactory high("testKind", 5, &makeItem);
        ChunkItemFactory later("testKind", 5, nullptr);
        EXPECT_EQ(Chunk::factory("testKind"), &high);
        chunk_test::GridSpace grid;
        const auto made = Chunk::createItem(section("testKind"), grid.space->createChunk(0, 0));
        EXPECT_TRUE(made.succeeded);
        EXPECT_EQ(made.item, lastMade);
    }
    // The winner left; a factory that lost never erases another's entry.
    EXPECT_EQ(Chunk::factory("testKind"), nullptr);
    lastMade.reset();
}

TEST(ChunkItemFactoryTest, MissingCreatorAndMissingFactory)
{
    ChunkItemFactory bare("model", 0, nullptr);
    const auto failed = bare.create(nullptr, section("model"));
    EXPECT_FALSE(failed.succeeded);
    EXPECT_EQ(failed.errorString, "No item factory found for section 'model'");
    EXPECT_EQ(bare.create(nullptr, nullptr).errorString, "No item factory found for section <unknown>");

    chunk_test::GridSpace grid;
    const auto skipped = Chunk::createItem(section("noSuchKind"), grid.space->createChunk(0, 0));
    EXPECT_TRUE(skipped.succeeded);
    EXPECT_EQ(skipped.item, nullptr);
    EXPECT_TRUE(skipped.errorString.empty());
}

TEST(ChunkItemTest, GuidTextParsesOrStaysZero)
{
    ChunkItem item;
    OVTest::AppLogCapture log;
    item.setGuid("0000000A.0000000B.0000000C.0000000D");
    EXPECT_EQ(item.guid(), (UniqueID{10, 11, 12, 13}));
    item.setGuid("");
    EXPECT_TRUE(item.guid().isEmpty());
    EXPECT_TRUE(log.records().empty());
    item.setGuid("nonsense");
    EXPECT_TRUE(item.guid().isEmpty());
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].text, "Error parsing UniqueID : nonsense\n");
}

TEST(ChunkItemTest, WorldTransformAndDefaultBounds)
{
    ChunkItem item;
    EXPECT_TRUE(item.worldBounds().isEmpty());
    item.setTransform(chunk_test::translation(1, 2, 3));
    EXPECT_EQ(item.worldTransform(), chunk_test::translation(1, 2, 3));
    chunk_test::GridSpace grid;
    item.toss(grid.space->createChunk(1, 0));
    EXPECT_EQ(item.worldTransform(), chunk_test::translation(101, 2, 3));
    item.toss(nullptr);
    item.updateWorldBounds();
    EXPECT_EQ(item.worldBounds().min, Vector3(0.5f, 1.5f, 2.5f));
    EXPECT_EQ(item.worldBounds().max, Vector3(1.5f, 2.5f, 3.5f));
}

} // namespace
