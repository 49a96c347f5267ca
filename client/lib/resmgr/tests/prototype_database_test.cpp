#include "resmgr/resmgr_prototype_database.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "assets_bin_writer.h"
#include "cstdmf/tests/temp_dir.h"
#include "pack_test_helpers.h"
#include "resmgr/material_prototype.h"
#include "resmgr/model_prototype.h"
#include "resmgr/ov_resource.h"
#include "resmgr/skeleton_prototype.h"
#include "resmgr/visual_prototype.h"
#include "test_support.h"

namespace {

using namespace resmgr;
using AssetsTest::AssetsBinWriter;
using ResMgrTest::loggedOnce;
using ResMgrTest::ScopedCapture;

BinaryPtr block(const std::string& bytes)
{
    return BinaryPtr(new BinaryBlock(bytes.data(), bytes.size()));
}

// Installs a loader for the test's lifetime.
template <typename T>
class ScopedLoader {
public:
    explicit ScopedLoader(typename PrototypeType<T>::Loader loader)
        : previous_(PrototypeType<T>::loader.install(loader))
    {
    }
    ~ScopedLoader() { PrototypeType<T>::loader.install(previous_); }

private:
    typename PrototypeType<T>::Loader previous_;
};

constexpr uint32_t kVisual = PrototypeType<Moo::VisualPrototype>::kIndex;
constexpr uint32_t kModel = PrototypeType<model::ModelPrototype>::kIndex;
const std::string kVisualPath = "content/visuals/ship.visual";
const std::string kModelPath = "content/models/ship.model";

// A file with two visuals and three models; the ship's visual and model are
// the second and the third, a failed model and one pointing past the models.
class PrototypeDatabaseFileTest : public ::testing::Test {
protected:
    PrototypeDatabaseFileTest()
    {
        for (int i = 0; i < 2; ++i) {
            auto* visual = new (visuals_.record(visuals_.allocate())) Moo::VisualPrototype();
            visual->primitivesPathId = 100 + i;
        }
        for (int i = 0; i < 3; ++i) {
            auto* model = new (models_.record(models_.allocate())) model::ModelPrototype();
            model->extent = 10.f * float(i + 1);
        }
        writer_.types =
            AssetsBinWriter::typeBlocks(PrototypeTypeRegistry::instance(), {{kVisual, &visuals_}, {kModel, &models_}});
        writer_.resources[visualId_] = PrototypeInfo::make(1, kVisual, PrototypeState::Ready);
        writer_.resources[modelId_] = PrototypeInfo::make(2, kModel, PrototypeState::Ready);
        writer_.resources[failedId_] = PrototypeInfo::make(0, kModel, PrototypeState::Failed);
        writer_.resources[outsideId_] = PrototypeInfo::make(3, kModel, PrototypeState::Ready);
        writer_.strings[Murmur3Hasher::hashText("hull")] = "hull";
        writer_.addPath(kVisualPath);
        writer_.addPath(kModelPath);
    }

    PrototypeDynamicArray visuals_{64};
    PrototypeDynamicArray models_{32};
    AssetsBinWriter writer_;
    const ResourceID visualId_ = ResourceIds::cityHash64(kVisualPath);
    const ResourceID modelId_ = ResourceIds::cityHash64(kModelPath);
    const ResourceID failedId_ = ResourceIds::cityHash64("content/models/failed.model");
    const ResourceID outsideId_ = ResourceIds::cityHash64("content/models/outside.model");
};

int modelLoads = 0;
bool countingModelLoader(model::ModelPrototype& record, ResourceID, const DataSectionPtr&)
{
    ++modelLoads;
    record.extent = 1.f;
    return true;
}

TEST_F(PrototypeDatabaseFileTest, RecordsAreFoundInPlaceAtIndexTimesSize)
{
    PrototypeDatabase database;
    ASSERT_EQ(database.load(block(writer_.write())), PrototypeDatabase::Loaded);
    database.createDynamicArrays();
    ScopedLoader<model::ModelPrototype> loader(&countingModelLoader);
    modelLoads = 0;

    const Moo::VisualPrototype* visual = database.getPrototype<Moo::VisualPrototype>(visualId_);
    ASSERT_NE(visual, nullptr);
    EXPECT_EQ(reinterpret_cast<const std::byte*>(visual), database.staticArray(kVisual)->items + 64);
    EXPECT_EQ(visual->primitivesPathId, 101u);
    const model::ModelPrototype* model = database.getPrototype<model::ModelPrototype>(modelId_);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(reinterpret_cast<const std::byte*>(model), database.staticArray(kModel)->items + 64);
    EXPECT_EQ(model->extent, 30.f);

    // A failed entry and one past its type's records are not built.
    EXPECT_EQ(database.getPrototype<model::ModelPrototype>(failedId_), nullptr);
    EXPECT_EQ(database.getPrototype<model::ModelPrototype>(outsideId_), nullptr);
    EXPECT_EQ(modelLoads, 0);

    // The file's texts and paths are served; its ids are not interned again.
    EXPECT_EQ(database.strings().find(Murmur3Hasher::hashText("hull")), "hull");
    database.strings().insert(Murmur3Hasher::hashText("hull"), "other");
    EXPECT_EQ(database.strings().size(), 0u);
    EXPECT_NE(database.pathsStorage().find(modelId_), nullptr);
    EXPECT_EQ(database.pathsStorage().addPath(kModelPath), modelId_);
}

// The message names the resource by its path; by its id when the stored
// paths give none (a record with an empty name that is its own parent would
// otherwise be walked for ever).
TEST_F(PrototypeDatabaseFileTest, AskingForAnotherTypeChangesNothing)
{
    const std::vector<AssetsBinWriter::Path> endless{{visualId_, visualId_, ""}};
    struct Case {
        std::vector<AssetsBinWriter::Path> paths;
        std::string named;
    } cases[] = {
        {writer_.paths, "content/visuals/ship.visual"},
        {endless, fmt::format("{:#x}", visualId_)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        writer_.paths = c.paths;
        PrototypeDatabase database;
        ASSERT_EQ(database.load(block(writer_.write())), PrototypeDatabase::Loaded);
        database.createDynamicArrays();
        ScopedCapture capture;
        EXPECT_EQ(database.getPrototype<model::ModelPrototype>(visualId_), nullptr);
        EXPECT_TRUE(loggedOnce(capture,
                               "Invalid type for prototype " + c.named +
                                   ": ModelPrototype expected, VisualPrototype found. No operation is done.",
                               Logging::Level::Error));
        EXPECT_EQ(database.dynamicMap().find(visualId_), -1);
        EXPECT_NE(database.getPrototype<Moo::VisualPrototype>(visualId_), nullptr);
    }
}

TEST_F(PrototypeDatabaseFileTest, DamagedFilesAreRefusedWithTheirReason)
{
    const std::string good = writer_.write();
    auto changed = [&](size_t at, std::string bytes, bool reseal) {
        std::string file = good;
        file.replace(at, bytes.size(), bytes);
        if (reseal)
            AssetsBinWriter::reseal(file);
        return file;
    };
    struct Case {
        const char* reason;
        std::string file;
    } cases[] = {
        {"Size is too small", good.substr(0, 15)},
        {"Mismatching magic", changed(0, "XDVO", false)},
        {"Mismatching version", changed(4, std::string("\x00\x00\x02\x01", 4), false)},
        {"Mismatching endianess", changed(14, std::string("\x01\x00", 2), false)},
        {"Mismatching checksum", changed(good.size() - 1, "!", false)},
        {"Mismatching checksum", good.substr(0, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        PrototypeDatabase database;
        ScopedCapture capture;
        EXPECT_EQ(database.load(block(c.file)), PrototypeDatabase::Corrupt);
        EXPECT_TRUE(loggedOnce(capture, std::string("Corrupted binary database file 'content/assets.bin': ") + c.reason,
                               Logging::Level::Error));
    }

    // Another pointer width is only noted.
    ScopedCapture capture;
    PrototypeDatabase database;
    EXPECT_EQ(database.load(block(changed(12, std::string("\x20\x00", 2), false))), PrototypeDatabase::Loaded);
    EXPECT_TRUE(loggedOnce(capture, "assets.bin mismatching architecture bitness", Logging::Level::Info));
}

TEST_F(PrototypeDatabaseFileTest, TypeTablesMustMatchTheRegisteredTypes)
{
    AssetsBinWriter fewer = writer_;
    fewer.types.pop_back();
    PrototypeDatabase database;
    ScopedCapture capture;
    EXPECT_EQ(database.load(block(fewer.write())), PrototypeDatabase::Corrupt);
    EXPECT_TRUE(loggedOnce(capture, "Types count mismatch in database file 'content/assets.bin'. Expected 5 got 4",
                           Logging::Level::Error));

    AssetsBinWriter renamed = writer_;
    renamed.types[1].magic = 7;
    EXPECT_EQ(PrototypeDatabase().load(block(renamed.write())), PrototypeDatabase::Corrupt);
    EXPECT_EQ(capture
                  .matching("Prototype magic mismatch in binary database. Expected " +
                            std::to_string(int32_t(Murmur3Hasher::hashText("SkeletonPrototype"))) + " got 7")
                  .size(),
              1u);
    AssetsBinWriter relaid = writer_;
    relaid.types[2].checksum = 8;
    EXPECT_EQ(PrototypeDatabase().load(block(relaid.write())), PrototypeDatabase::Corrupt);
    EXPECT_EQ(capture
                  .matching("Prototype checksum mismatch in binary database. Expected " +
                            std::to_string(int32_t(0xA29E751E)) + " got 8")
                  .size(),
              1u);
}

TEST_F(PrototypeDatabaseFileTest, PointersOutOfPlaceAreRefusedWithTheirTrail)
{
    AssetsBinWriter nullData = writer_;
    nullData.types[1].sizeField = 5; // the skeletons have no data
    PrototypeDatabase database;
    ScopedCapture capture;
    EXPECT_EQ(database.load(block(nullData.write())), PrototypeDatabase::Corrupt);
    EXPECT_TRUE(loggedOnce(capture,
                           "Failed to load database file 'content/assets.bin': Non-zero count for a null array\n"
                           "\t-> PrototypesGenericArray::databases[1]\n",
                           Logging::Level::Error));

    // The databases pointer of the root, past the end.
    std::string file = writer_.write();
    const int64_t past = int64_t(file.size());
    std::memcpy(&file[16 + 88], &past, 8);
    AssetsBinWriter::reseal(file);
    EXPECT_EQ(PrototypeDatabase().load(block(file)), PrototypeDatabase::Corrupt);
    EXPECT_EQ(capture.matching("Pointer is referencing outside of bounds").size(), 1u);
}

TEST_F(PrototypeDatabaseFileTest, RecordsOffTheirAlignmentAreRefused)
{
    std::string file = writer_.write();
    auto at = [&](size_t offset) {
        int64_t value;
        std::memcpy(&value, &file[offset], 8);
        return value;
    };
    const size_t entries = 16 + size_t(at(16 + 88));
    const size_t modelEntry = entries + 24 * 3;
    const size_t models = modelEntry + size_t(at(modelEntry + 16));
    // One model, 4 bytes into the block's records: inside the block, off the
    // records' 8-byte alignment.
    const int32_t one = 1;
    const int64_t offset = 20;
    std::memcpy(&file[models], &one, 4);
    std::memcpy(&file[models + 8], &offset, 8);
    AssetsBinWriter::reseal(file);
    ScopedCapture capture;
    EXPECT_EQ(PrototypeDatabase().load(block(file)), PrototypeDatabase::Corrupt);
    EXPECT_TRUE(loggedOnce(capture, "Can't unpack ModelPrototype prototypes' array: its records are not aligned",
                           Logging::Level::Error));
}

TEST_F(PrototypeDatabaseFileTest, EveryTruncationIsRefused)
{
    const std::string good = writer_.write();
    ScopedCapture quiet;
    for (size_t cut = 16; cut < good.size(); ++cut) {
        std::string file = good.substr(0, cut);
        AssetsBinWriter::reseal(file);
        PrototypeDatabase database;
        EXPECT_EQ(database.load(block(file)), PrototypeDatabase::Corrupt) << cut;
    }
}

// --- Building on demand ---

class PrototypeDatabaseDynamicTest : public ::testing::Test {
protected:
    PrototypeDatabaseDynamicTest()
    {
        database_.initDynamicDatabase();
        database_.createDynamicArrays();
    }
    PrototypeDatabase database_;
};

TEST_F(PrototypeDatabaseDynamicTest, The4033rdModelHasRecordIndex4032)
{
    ScopedLoader<model::ModelPrototype> loader(&countingModelLoader);
    modelLoads = 0;
    for (uint64_t id = 1; id <= 4033; ++id)
        ASSERT_NE(database_.getPrototype<model::ModelPrototype>(id), nullptr);
    EXPECT_EQ(modelLoads, 4033);
    const PrototypeInfo info{database_.dynamicMap().valueAt(database_.dynamicMap().find(4033))};
    EXPECT_EQ(info.recordIndex(), 4032u);
    EXPECT_EQ(info.typeIndex(), kModel);
    EXPECT_EQ(info.state(), PrototypeState::Ready);
    EXPECT_EQ(database_.dynamicArray(kModel)->pageCount(), 2u);
    // Built once, found afterwards.
    EXPECT_EQ(database_.getPrototype<model::ModelPrototype>(17)->extent, 1.f);
    EXPECT_EQ(modelLoads, 4033);
}

int visualLoads = 0;
bool failingVisualLoader(Moo::VisualPrototype& record, ResourceID)
{
    ++visualLoads;
    // Arrays made before the failure are the database's to release.
    record.renderSetsCount = 2;
    record.renderSets = packing::allocateArray<Moo::VisualPrototype::RenderSetPrototype>(2);
    record.renderSets[1].nodesCount = 3;
    record.renderSets[1].nodeNameIds = packing::allocateArray<StringID>(3);
    return false;
}

TEST_F(PrototypeDatabaseDynamicTest, FailedBuildsAreReleasedAndNotTriedAgain)
{
    ScopedLoader<Moo::VisualPrototype> loader(&failingVisualLoader);
    visualLoads = 0;
    EXPECT_EQ(database_.getPrototype<Moo::VisualPrototype>(5), nullptr);
    EXPECT_EQ(database_.getPrototype<Moo::VisualPrototype>(5), nullptr);
    EXPECT_EQ(visualLoads, 1);
    EXPECT_EQ(database_.dynamicArray(kVisual)->liveCount(), 0u);
    const PrototypeInfo info{database_.dynamicMap().valueAt(database_.dynamicMap().find(5))};
    EXPECT_EQ(info.state(), PrototypeState::Failed);
    EXPECT_EQ(info.recordIndex(), PrototypeInfo::kNoRecord);
}

bool skeletonLoader(Moo::SkeletonPrototype& record, ResourceID)
{
    record.nodesCount = 1;
    record.nameMapNameIds = packing::allocateArray<StringID>(1);
    record.nameMapNodeIds = packing::allocateArray<int16_t>(1);
    record.nameIds = packing::allocateArray<StringID>(1);
    record.matrices = packing::allocateArray<Matrix>(1);
    record.parentIds = packing::allocateArray<int16_t>(1);
    record.rotationLimitsIds = packing::allocateArray<int16_t>(1);
    record.rotationLimitsCount = 1;
    record.rotationLimits = packing::allocateArray<Moo::LimitBoxPrototype>(1);
    return true;
}

TEST_F(PrototypeDatabaseDynamicTest, BuiltRecordsLiveUntilTheArraysGo)
{
    ScopedLoader<Moo::SkeletonPrototype> loader(&skeletonLoader);
    const Moo::SkeletonPrototype* skeleton = database_.getPrototype<Moo::SkeletonPrototype>(1);
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->nodesCount, 1);
    // Without a loader a build fails, and says why.
    ScopedCapture capture;
    EXPECT_EQ(database_.getPrototype<Moo::MaterialPrototype>(2), nullptr);
    EXPECT_TRUE(loggedOnce(capture, "No loader is installed for MaterialPrototype prototypes", Logging::Level::Error));
    // Destroying the arrays releases the skeleton's own arrays (the leak
    // checker would see them otherwise).
    database_.destroyArrays();
}

TEST_F(PrototypeDatabaseDynamicTest, MiscSettingsAreOneEmptyRecordWithoutAFile)
{
    const model::MiscSettingsPrototype* settings = model::miscSettings(database_);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->structuralCount, 0);
    EXPECT_EQ(settings->structuralNameIds, nullptr);
    EXPECT_EQ(model::miscSettings(database_), settings);
    EXPECT_EQ(database_.dynamicArray(PrototypeType<model::MiscSettingsPrototype>::kIndex)->liveCount(), 1u);
}

TEST(ResourceNamePoolPagesTest, TextsFillPagesAndTheFirstTextOfAnIdStays)
{
    ResourceNamePool pool;
    const std::string long1(10000, 'a');
    const std::string long2(10000, 'b');
    pool.insert(1, long1);
    pool.insert(2, long2); // does not fit the first page
    pool.insert(1, "other");
    EXPECT_EQ(pool.find(1), long1);
    EXPECT_EQ(pool.find(2), long2);
    EXPECT_EQ(pool.size(), 2u);
    ScopedCapture capture;
    pool.insert(3, std::string(ResourceNamePool::kPageSize, 'c'));
    EXPECT_FALSE(pool.find(3));
    EXPECT_EQ(capture.matching("does not fit a page").size(), 1u);
    pool.insert(4, std::string(ResourceNamePool::kPageSize - 1, 'd'));
    EXPECT_EQ(pool.find(4)->size(), ResourceNamePool::kPageSize - 1);
}

// --- Start-up ---

class PrototypeDatabaseStartTest : public ::testing::Test {
protected:
    void start()
    {
        std::filesystem::create_directories(dir_.path() / "res");
        OVResource::init(dir_.file("res"), false);
    }
    void TearDown() override { OVResource::fini(); }

    OVTest::TempDir dir_;
};

TEST_F(PrototypeDatabaseStartTest, WithoutTheFileEveryPrototypeIsBuiltOnDemand)
{
    ScopedCapture capture;
    start();
    EXPECT_TRUE(loggedOnce(capture, "Can't open binary database file 'content/assets.bin'", Logging::Level::Info));
    const PrototypeDatabase& database = OVResource::instance()->prototypeDatabase;
    EXPECT_FALSE(database.hasFile());
    for (const uint32_t index : PrototypeTypeRegistry::instance().indices()) {
        ASSERT_NE(database.staticArray(index), nullptr);
        EXPECT_EQ(database.staticArray(index)->count, 0);
        EXPECT_NE(database.dynamicArray(index), nullptr);
    }
}

DataSectionPtr seenSection;
bool sectionModelLoader(model::ModelPrototype&, ResourceID, const DataSectionPtr& section)
{
    seenSection = section;
    return section != nullptr;
}

TEST_F(PrototypeDatabaseStartTest, FileOfTheResourceTreeIsUsedAndModelsReadTheirSection)
{
    PrototypeDynamicArray models(32);
    AssetsBinWriter writer;
    writer.types = AssetsBinWriter::typeBlocks(PrototypeTypeRegistry::instance(), {{kModel, &models}});
    dir_.write("res/content/assets.bin", writer.write());
    dir_.write("res/content/models/boat.model", "<root><extent>5</extent></root>");
    start();
    OVResource& resource = *OVResource::instance();
    EXPECT_TRUE(resource.prototypeDatabase.hasFile());

    ScopedLoader<model::ModelPrototype> loader(&sectionModelLoader);
    ResourceID id;
    {
        std::lock_guard lock(resource.pathsLock);
        id = resource.prototypeDatabase.pathsStorage().addPath("content/models/boat.model");
    }
    std::lock_guard lock(resource.prototypesLock);
    EXPECT_NE(resource.prototypeDatabase.getPrototype<model::ModelPrototype>(id), nullptr);
    ASSERT_TRUE(seenSection);
    EXPECT_EQ(seenSection->readInt("extent"), 5);
    seenSection = nullptr;
}

TEST(PrototypeDatabaseStartDeathTest, CorruptFileEndsTheStartUp)
{
    OVTest::TempDir dir;
    dir.write("res/content/assets.bin", std::string(15, 'x'));
    EXPECT_EXIT(
        {
            PackTest::exitOnCriticalMessage();
            OVResource::init(dir.file("res"), false);
        },
        ::testing::ExitedWithCode(7), "Corrupted assets database!");
}

} // namespace

namespace {

// tests/data/assets.bin was written by a script of its own, apart from this
// code: a visual with a render set of two node names, two models (the second
// the resource 5), a failed model (12), the text "hull" and the path "a".
TEST(PrototypeDatabaseSampleTest, FileOfAnIndependentWriterLoads)
{
    const char* data = std::getenv("OV_TEST_DATA");
    ASSERT_NE(data, nullptr);
    std::ifstream in(std::string(data) + "/assets.bin", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    resmgr::PrototypeDatabase database;
    ASSERT_EQ(database.load(block(bytes)), resmgr::PrototypeDatabase::Loaded);
    database.createDynamicArrays();
    const model::ModelPrototype* model = database.getPrototype<model::ModelPrototype>(5);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->parentResourceId, 1u);
    EXPECT_EQ(model->visualResourceId, 2u);
    EXPECT_EQ(model->extent, 10.f);
    const Moo::VisualPrototype* visual = database.getPrototype<Moo::VisualPrototype>(9);
    ASSERT_NE(visual, nullptr);
    ASSERT_EQ(visual->renderSetsCount, 1u);
    EXPECT_EQ(visual->renderSets[0].materialNameId, 3u);
    ASSERT_EQ(visual->renderSets[0].nodesCount, 2);
    EXPECT_EQ(visual->renderSets[0].nodeNameIds[1], 8u);
    EXPECT_EQ(database.getPrototype<model::ModelPrototype>(12), nullptr);
    EXPECT_EQ(database.strings().find(Murmur3Hasher::hashText("hull")), "hull");
    ASSERT_NE(database.pathsStorage().find(77), nullptr);
    EXPECT_EQ(database.pathsStorage().find(77)->name.view(), "a");
}

} // namespace
