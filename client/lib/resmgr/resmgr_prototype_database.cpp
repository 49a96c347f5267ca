#include "resmgr/resmgr_prototype_database.h"

#include <cstring>
#include <mutex>

#include <fmt/format.h>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "resmgr/murmur3_hasher.h"
#include "resmgr/ov_resource.h"
#include "resmgr/prototype_database_format.h"

namespace resmgr {
namespace {

// Paths rebuilt from stored records end here, whatever the records say.
constexpr size_t kMaxPathLength = 4096;

template <typename T>
bool aligned(const T* records)
{
    return reinterpret_cast<uintptr_t>(records) % alignof(T) == 0;
}

const char* checkHeader(const BinaryBlock& file)
{
    if (file.length() < sizeof(DatabaseFileHeader))
        return "Size is too small";
    DatabaseFileHeader header;
    std::memcpy(&header, file.cdata(), sizeof header);
    if (header.magic != DatabaseFileHeader::kMagic)
        return "Mismatching magic";
    if (header.version != DatabaseFileHeader::kVersion)
        return "Mismatching version";
    if (header.endianness != 0)
        return "Mismatching endianess";
    if (header.pointerWidth != DatabaseFileHeader::kPointerWidth) {
        OV_LOG_TEXT(Logging::Level::Info, "Other", "assets.bin mismatching architecture bitness\n");
    }
    const uint32_t checksum = Murmur3Hasher::hashBytes(file.cdata() + sizeof header, file.length() - sizeof header);
    if (checksum != header.checksum)
        return "Mismatching checksum";
    return nullptr;
}

} // namespace

namespace prototype_types {
void logMisalignedRecords(std::string_view typeName)
{
    OV_LOG(Logging::Level::Error, "Other", "Can't unpack {} prototypes' array: its records are not aligned\n",
           typeName);
}
} // namespace prototype_types

void logMissingLoader(std::string_view typeName)
{
    OV_LOG(Logging::Level::Error, "Other", "No loader is installed for {} prototypes\n", typeName);
}

PrototypeDatabase::PrototypeDatabase(const PrototypeTypeRegistry& registry)
    : registry_(registry), pathsStorage_(std::make_unique<PathsStorage>())
{
}

PrototypeDatabase::~PrototypeDatabase()
{
    destroyArrays();
}

void PrototypeDatabase::init()
{
    const int result = load();
    if (result == NotFound)
        initDynamicDatabase();
    if (result == Corrupt)
        CRITICAL_MSG("Corrupted assets database!");
    createDynamicArrays();
}

int PrototypeDatabase::load()
{
    OVResource* resource = OVResource::instance();
    BinaryPtr file =
        resource != nullptr && resource->rootFileSystem ? resource->rootFileSystem->readFile(kFilePath) : nullptr;
    return load(std::move(file));
}

int PrototypeDatabase::load(BinaryPtr file, std::string_view path)
{
    const std::string name(path);
    if (!file) {
        OV_LOGF(Logging::Level::Info, "Other", "Can't open binary database file '%s'\n", name.c_str());
        return NotFound;
    }
    file_ = std::move(file);
    if (const char* reason = checkHeader(*file_)) {
        OV_LOGF(Logging::Level::Error, "Other", "Corrupted binary database file '%s': %s\n", name.c_str(), reason);
        return Corrupt;
    }
    std::byte* body = reinterpret_cast<std::byte*>(file_->data()) + sizeof(DatabaseFileHeader);
    packing::Error error;
    if (!packing::unpackInPlace<PrototypesDatabasePrototype>(body, file_->length() - sizeof(DatabaseFileHeader),
                                                             error)) {
        OV_LOGF(Logging::Level::Error, "Other", "Failed to load database file '%s': %s", name.c_str(),
                error.report().c_str());
        return Corrupt;
    }
    return initStaticDatabase(*std::launder(reinterpret_cast<PrototypesDatabasePrototype*>(body)), path);
}

int PrototypeDatabase::initStaticDatabase(PrototypesDatabasePrototype& root, std::string_view path)
{
    // Records of the root's arrays are used where they lie: they must be
    // aligned as their types need.
    if (!aligned<PrototypesGenericArray>(root.databases) || !aligned<PathInfoPrototype>(root.pathsStorage.data)) {
        OV_LOGF(Logging::Level::Error, "Other", "Corrupted binary database file '%s': %s\n", std::string(path).c_str(),
                "Misaligned records");
        return Corrupt;
    }
    const std::vector<uint32_t> types = registry_.indices();
    if (root.databasesCount != types.size()) {
        OV_LOGF(Logging::Level::Error, "Other", "Types count mismatch in database file '%s'. Expected %i got %i\n",
                std::string(path).c_str(), int(types.size()), int(root.databasesCount));
        return Corrupt;
    }
    for (size_t k = 0; k < types.size(); ++k) {
        const PrototypeTypeInfo& type = *registry_.at(types[k]);
        PrototypesGenericArray& entry = root.databases[k];
        if (entry.prototypeMagic != type.nameHash) {
            OV_LOGF(Logging::Level::Error, "Other", "Prototype magic mismatch in binary database. Expected %i got %i\n",
                    int(type.nameHash), int(entry.prototypeMagic));
            return Corrupt;
        }
        if (entry.prototypeChecksum != type.layoutHash) {
            OV_LOGF(Logging::Level::Error, "Other",
                    "Prototype checksum mismatch in binary database. Expected %i got %i\n", int(type.layoutHash),
                    int(entry.prototypeChecksum));
            return Corrupt;
        }
        if (entry.data == nullptr)
            continue;
        StaticPrototypeArray* array = type.createStaticArray(entry.data, entry.size);
        // A type whose records cannot be unpacked makes the file unusable.
        if (array == nullptr)
            return Corrupt;
        if (staticArrays_[types[k]] != nullptr)
            type.destroyStaticArray(staticArrays_[types[k]]);
        staticArrays_[types[k]] = array;
    }

    staticMap_ = root.resourceToPrototypeMap;
    pathsStorage_->reserve(root.pathsStorage.count);
    pathsStorage_->loadStatic(root.pathsStorage);
    strings_.setStatic(root.strings.offsetsMap, root.strings.data, root.strings.size);
    return Loaded;
}

void PrototypeDatabase::initDynamicDatabase()
{
    for (const uint32_t index : registry_.indices()) {
        const PrototypeTypeInfo& type = *registry_.at(index);
        if (staticArrays_[index] != nullptr)
            type.destroyStaticArray(staticArrays_[index]);
        staticArrays_[index] = type.createEmptyStaticArray();
    }
    pathsStorage_ = std::make_unique<PathsStorage>();
}

void PrototypeDatabase::createDynamicArrays()
{
    for (const uint32_t index : registry_.indices()) {
        const PrototypeTypeInfo& type = *registry_.at(index);
        if (dynamicArrays_[index] == nullptr)
            dynamicArrays_[index] = type.createDynamicArray(type.recordSize);
    }
}

void PrototypeDatabase::destroyArrays()
{
    for (const uint32_t index : registry_.indices()) {
        const PrototypeTypeInfo& type = *registry_.at(index);
        if (staticArrays_[index] != nullptr)
            type.destroyStaticArray(staticArrays_[index]);
        if (dynamicArrays_[index] != nullptr)
            type.destroyDynamicArray(dynamicArrays_[index]);
        staticArrays_[index] = nullptr;
        dynamicArrays_[index] = nullptr;
    }
}

std::string PrototypeDatabase::pathOf(ResourceID id) const
{
    OVResource* resource = OVResource::instance();
    std::unique_lock<OVResource::Lock> lock;
    if (resource != nullptr)
        lock = std::unique_lock<OVResource::Lock>(resource->pathsLock);
    std::string path;
    if (pathsStorage_->pathOf(id, kMaxPathLength, path) == PathsStorage::Walk::Built)
        return path;
    return fmt::format("{:#x}", id);
}

bool PrototypeDatabase::checkType(ResourceID id, PrototypeInfo info, uint32_t typeIndex) const
{
    if (info.typeIndex() == typeIndex)
        return true;
    const PrototypeTypeInfo* expected = registry_.at(typeIndex);
    const PrototypeTypeInfo* found = registry_.at(info.typeIndex());
    OV_LOGF(Logging::Level::Error, "Other",
            "Invalid type for prototype %s: %s expected, %s found. No operation is done.\n", pathOf(id).c_str(),
            expected ? std::string(expected->name).c_str() : "?",
            found ? std::string(found->name).c_str() : "an unregistered type");
    return false;
}

int32_t PrototypeDatabase::findStatic(ResourceID id) const
{
    return hopscotchFind(staticMap_.buckets, staticMap_.capacity, id);
}

std::byte* PrototypeDatabase::staticRecord(PrototypeInfo info, uint32_t recordSize) const
{
    const StaticPrototypeArray* array = staticArrays_[info.typeIndex()];
    if (array == nullptr || array->count < 0 || info.recordIndex() >= uint32_t(array->count))
        return nullptr;
    return array->items + uint64_t(info.recordIndex()) * recordSize;
}

void PrototypeDatabase::setDynamicEntry(ResourceID id, PrototypeInfo info)
{
    // A map that cannot grow any more keeps no entry: the resource is built
    // again on its next request.
    dynamicMap_.set(id, info.value);
}

} // namespace resmgr
