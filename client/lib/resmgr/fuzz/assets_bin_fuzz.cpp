// Loads arbitrary bytes as "content/assets.bin" and asks for what the file
// maps. The checksum is put right before loading, so that the mutations reach
// the fix-up of the records rather than stopping at the header. Every record
// handed out, and every array it points to, is copied out whole: the
// sanitizer sees any byte outside the file.

#include <cstdint>
#include <cstring>
#include <vector>

#include "resmgr/material_prototype.h"
#include "resmgr/model_prototype.h"
#include "resmgr/murmur3_hasher.h"
#include "resmgr/prototype_database_format.h"
#include "resmgr/resmgr_prototype_database.h"
#include "resmgr/skeleton_prototype.h"
#include "resmgr/visual_prototype.h"

namespace {

std::vector<char> sink;

void touch(const void* data, uint64_t size)
{
    if (data == nullptr || size == 0)
        return;
    sink.resize(size);
    std::memcpy(sink.data(), data, size);
}

template <typename T>
T copyOf(const T* record)
{
    T copy;
    std::memcpy(static_cast<void*>(&copy), record, sizeof(T));
    return copy;
}

void touchRecord(const Moo::VisualPrototype* visual)
{
    if (visual == nullptr)
        return;
    const Moo::VisualPrototype v = copyOf(visual);
    touch(v.renderSets, uint64_t(v.renderSetsCount) * sizeof(Moo::VisualPrototype::RenderSetPrototype));
    for (uint32_t i = 0; i < v.renderSetsCount; ++i) {
        const auto set = copyOf(v.renderSets + i);
        touch(set.nodeNameIds, uint64_t(set.nodesCount) * 4);
    }
}

void touchRecord(const Moo::SkeletonPrototype* skeleton)
{
    if (skeleton == nullptr)
        return;
    const Moo::SkeletonPrototype s = copyOf(skeleton);
    const uint64_t n = s.nodesCount > 0 ? uint64_t(s.nodesCount) : 0;
    touch(s.nameMapNameIds, 4 * n);
    touch(s.matrices, 64 * n);
    touch(s.parentIds, 2 * n);
    touch(s.rotationLimits, s.rotationLimitsCount > 0 ? 32 * uint64_t(s.rotationLimitsCount) : 0);
}

void touchRecord(const Moo::MaterialPrototype* material)
{
    if (material == nullptr)
        return;
    const Moo::MaterialPrototype m = copyOf(material);
    touch(m.propertyIds, 2 * uint64_t(m.propertiesCount));
    touch(m.matrixValues, 64 * uint64_t(m.matrixValuesCount));
}

void touchRecord(const model::ModelPrototype* record)
{
    touch(record, record ? sizeof *record : 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BinaryPtr file(new BinaryBlock(data, size));
    if (size >= sizeof(resmgr::DatabaseFileHeader)) {
        const uint32_t checksum = Murmur3Hasher::hashBytes(file->data() + 16, size - 16);
        std::memcpy(file->data() + 8, &checksum, 4);
    }
    resmgr::PrototypeDatabase database;
    if (database.load(file) != resmgr::PrototypeDatabase::Loaded)
        return 0;
    database.createDynamicArrays();

    const auto& root = *reinterpret_cast<const resmgr::PrototypesDatabasePrototype*>(file->data() + 16);
    const auto& map = root.resourceToPrototypeMap;
    for (uint32_t i = 0; i < map.capacity; ++i) {
        resmgr::HopscotchBucket<uint64_t> bucket;
        std::memcpy(&bucket, map.buckets + i, sizeof bucket);
        if ((bucket.neighbourhood & resmgr::kHopscotchOccupied) == 0)
            continue;
        // The builds have no loaders here: what is not in the file fails.
        touchRecord(database.getPrototype<Moo::VisualPrototype>(bucket.key));
        touchRecord(database.getPrototype<Moo::SkeletonPrototype>(bucket.key));
        touchRecord(database.getPrototype<Moo::MaterialPrototype>(bucket.key));
        touchRecord(database.getPrototype<model::ModelPrototype>(bucket.key));
        database.pathsStorage().find(bucket.key);
    }
    const model::MiscSettingsPrototype* misc = model::miscSettings(database);
    if (misc != nullptr)
        touch(copyOf(misc).structuralNameIds, 4 * uint64_t(copyOf(misc).structuralCount));
    for (uint32_t id = 0; id < 4; ++id)
        database.strings().find(id);
    return 0;
}
