#include "resmgr/paths_storage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resmgr/resource_name_pool.h"

namespace {

using resmgr::PathInfoPrototype;
using resmgr::PathsStorage;
using ResourceIds::cityHash64;

TEST(PathsStorageTest, RegistersThePathAndItsMissingAncestors)
{
    PathsStorage storage;
    const ResourceID id = storage.addPath("a/b/c");
    EXPECT_EQ(id, cityHash64("a/b/c"));
    ASSERT_EQ(storage.size(), 3u);

    const PathInfoPrototype* c = storage.find(id);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->selfId, id);
    EXPECT_EQ(c->name.view(), "c");
    EXPECT_EQ(c->name.size, 2u); // the NUL counts
    EXPECT_EQ(c->parentId, cityHash64("a/b"));
    EXPECT_EQ(storage.find(cityHash64("a/b"))->parentId, cityHash64("a"));
    EXPECT_EQ(storage.find(cityHash64("a"))->parentId, 0u);

    // A sibling in a known directory adds one record; a repeat adds none.
    EXPECT_EQ(storage.addPath("a/b/d"), cityHash64("a/b/d"));
    EXPECT_EQ(storage.size(), 4u);
    EXPECT_EQ(storage.find(cityHash64("a/b/d"))->parentId, cityHash64("a/b"));
    EXPECT_EQ(storage.addPath("a/b/d"), cityHash64("a/b/d"));
    EXPECT_EQ(storage.size(), 4u);
}

TEST(PathsStorageTest, EdgeShapesOfPaths)
{
    PathsStorage storage;
    EXPECT_NE(storage.addPath("A/B"), storage.addPath("a/b"));

    storage.addPath("/x");
    EXPECT_EQ(storage.find(cityHash64("/x"))->parentId, cityHash64(""));
    EXPECT_EQ(storage.find(cityHash64(""))->name.view(), "");
    EXPECT_EQ(storage.find(cityHash64(""))->parentId, 0u);

    storage.addPath("p/q/");
    EXPECT_EQ(storage.find(cityHash64("p/q/"))->name.view(), "");
    EXPECT_EQ(storage.find(cityHash64("p/q/"))->parentId, cityHash64("p/q"));
}

TEST(PathsStorageTest, StoredRecordsReplaceTheRunTimeOnes)
{
    PathsStorage storage;
    storage.addPath("old/path");

    char nameA[] = "a";
    char nameB[] = "b";
    std::vector<PathInfoPrototype> stored(3);
    stored[0] = {cityHash64("a"), 0, {2, 0, nameA}};
    stored[1] = {cityHash64("a/b"), cityHash64("a"), {2, 0, nameB}};
    stored[2] = {cityHash64("a"), 0, {2, 0, nameB}}; // a second record of an id loses
    storage.reserve(stored.size());
    storage.loadStatic({static_cast<uint32_t>(stored.size()), 0, stored.data()});

    EXPECT_EQ(storage.size(), 2u);
    EXPECT_EQ(storage.find(cityHash64("old/path")), nullptr);
    EXPECT_EQ(storage.find(cityHash64("a")), &stored[0]);
    EXPECT_EQ(storage.addPath("a/b"), cityHash64("a/b"));
    EXPECT_EQ(storage.size(), 2u);
    storage.addPath("a/b/c");
    EXPECT_EQ(storage.size(), 3u);
}

TEST(PathsStorageTest, PathsAreRebuiltFromTheirRecords)
{
    PathsStorage storage;
    storage.addPath("a/b/c");
    storage.addPath("/x");
    std::string path;
    EXPECT_EQ(storage.pathOf(cityHash64("a/b/c"), 100, path), PathsStorage::Walk::Built);
    EXPECT_EQ(path, "a/b/c");
    EXPECT_EQ(storage.pathOf(cityHash64("/x"), 100, path), PathsStorage::Walk::Built);
    EXPECT_EQ(path, "/x");
    EXPECT_EQ(storage.pathOf(cityHash64("a/b/c"), 5, path), PathsStorage::Walk::Built);
    EXPECT_EQ(storage.pathOf(cityHash64("a/b/c"), 4, path), PathsStorage::Walk::TooLong);
    EXPECT_EQ(storage.pathOf(cityHash64("missing"), 100, path), PathsStorage::Walk::Unknown);
}

// Records from a file may lead anywhere: every walk ends, whatever the names.
TEST(PathsStorageTest, WalksOverStoredRecordsEnd)
{
    char empty[] = "";
    char nameA[] = "a";
    struct Case {
        const char* what;
        std::vector<PathInfoPrototype> records;
        PathsStorage::Walk walk;
    } cases[] = {
        {"its own parent, unnamed", {{1, 1, {1, 0, empty}}}, PathsStorage::Walk::TooLong},
        {"its own parent, named", {{1, 1, {2, 0, nameA}}}, PathsStorage::Walk::TooLong},
        {"a loop of two, unnamed", {{1, 2, {1, 0, empty}}, {2, 1, {1, 0, empty}}}, PathsStorage::Walk::TooLong},
        {"a missing parent", {{1, 3, {2, 0, nameA}}}, PathsStorage::Walk::Unknown},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        PathsStorage storage;
        storage.loadStatic({static_cast<uint32_t>(c.records.size()), 0, c.records.data()});
        std::string path;
        EXPECT_EQ(storage.pathOf(1, 4096, path), c.walk);
    }
}

TEST(ResourceNamePoolTest, TheFirstTextOfAnIdStays)
{
    ResourceNamePool pool;
    EXPECT_EQ(pool.insert(7, "first"), 7u);
    EXPECT_EQ(pool.insert(7, "second"), 7u);
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_EQ(pool.find(7), "first");
    EXPECT_FALSE(pool.find(8));
}

} // namespace
