#include "resmgr/pack_index_format.h"

#include <cstdlib>
#include <cstring>

#include "cstdmf/log.h"
#include "resmgr/murmur3_hasher.h"

red::types::String& red::types::String::operator=(std::string_view value)
{
    auto* copy = static_cast<char*>(std::malloc(value.size() + 1));
    if (copy == nullptr) {
        size = 0;
        text = nullptr;
        return *this;
    }
    std::memcpy(copy, value.data(), value.size());
    copy[value.size()] = '\0';
    size = static_cast<uint32_t>(value.size() + 1);
    text = copy;
    return *this;
}

namespace pfs::format {
namespace {

template <typename T>
T loadAt(const char* bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

// The first failed check of the header, or null.
const char* headerProblem(const char* bytes, uint64_t length)
{
    if (length < kHeaderSize)
        return "Size is too small";
    if (std::memcmp(bytes, kMagic, sizeof(kMagic)) != 0)
        return "Mismatching magic";
    return nullptr;
}

} // namespace

IndexLoadResult readIndex(BinaryBlock& block, std::string_view path, IndexPrototype*& root)
{
    const char* bytes = block.data();
    const uint64_t length = bytes != nullptr ? block.length() : 0;

    const char* reason = headerProblem(bytes, length);
    if (reason == nullptr) {
        if (loadAt<uint32_t>(bytes, 4) != kVersion) {
            OV_LOG(Logging::Level::Error, "Other", "Found index with invalid version: {}\n.\n", path);
            return IndexLoadResult::WrongVersion;
        }
        if (loadAt<uint16_t>(bytes, 14) != 0) {
            reason = "Mismatching endianess";
        } else if (loadAt<uint32_t>(bytes, 8) != Murmur3Hasher::hashBytes(bytes + kHeaderSize, length - kHeaderSize)) {
            reason = "Mismatching checksum";
        } else if (length - kHeaderSize < sizeof(IndexPrototype)) {
            // Intact, but too short for the root record.
            reason = "Size is too small";
        }
    }
    if (reason != nullptr) {
        OV_LOG(Logging::Level::Error, "Other", "Corrupted index file '{}': {}\n", path, reason);
        return IndexLoadResult::Corrupted;
    }

    resmgr::packing::Error error;
    auto* body = reinterpret_cast<std::byte*>(block.data() + kHeaderSize);
    if (!resmgr::packing::unpackInPlace<IndexPrototype>(body, length - kHeaderSize, error)) {
        OV_LOG(Logging::Level::Error, "Other", "Failed to load index file '{}': {}", path, error.report());
        return IndexLoadResult::Corrupted;
    }
    root = reinterpret_cast<IndexPrototype*>(body);
    return IndexLoadResult::Loaded;
}

std::string packIndex(const IndexPrototype& root, std::string_view path)
{
    resmgr::packing::Error error;
    const uint64_t bodySize = resmgr::packing::packedSize(root, error);
    std::string file;
    if (!error) {
        file.assign(kHeaderSize + bodySize, '\0');
        resmgr::packing::packInto(root, reinterpret_cast<std::byte*>(file.data() + kHeaderSize), bodySize, error);
    }
    if (error) {
        OV_LOG(Logging::Level::Error, "Other", "Can't write index file '{}': {}", path, error.report());
        return {};
    }
    const uint32_t checksum = Murmur3Hasher::hashBytes(file.data() + kHeaderSize, bodySize);
    const uint16_t endianness = 0;
    std::memcpy(file.data(), kMagic, sizeof(kMagic));
    std::memcpy(file.data() + 4, &kVersion, sizeof(kVersion));
    std::memcpy(file.data() + 8, &checksum, sizeof(checksum));
    std::memcpy(file.data() + 12, &kPointerWidth, sizeof(kPointerWidth));
    std::memcpy(file.data() + 14, &endianness, sizeof(endianness));
    return file;
}

} // namespace pfs::format
