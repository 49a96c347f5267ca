#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "resmgr/hopscotch_table.h"
#include "resmgr/murmur3_hasher.h"

// The texts of the 32-bit string ids: those of the prototype database file
// (used in place) and those interned at run time, kept zero-terminated in
// pages of 16382 bytes. The first text recorded for an id stays. Not locked:
// callers hold the resource manager's string-table lock.
class ResourceNamePool {
public:
    static constexpr uint32_t kPageSize = 16382;

    ResourceNamePool();
    ~ResourceNamePool();
    ResourceNamePool(const ResourceNamePool&) = delete;
    ResourceNamePool& operator=(const ResourceNamePool&) = delete;

    // Interns the text under `id` (the caller's MurmurHash3 of it) unless the
    // file's pool or the run-time pages know the id; answers the id. A text
    // that cannot fit a page is not kept (logged).
    StringID insert(StringID id, std::string_view text);
    // The text recorded for an id.
    std::optional<std::string_view> find(StringID id) const;
    // Texts interned at run time.
    size_t size() const { return count_; }

    // Serves the file's pool in place: its map from id to the offset of a
    // text in `text` (`textSize` bytes). Forgets the run-time texts.
    void setStatic(const red::data::HashMapPrototype<uint32_t>& offsets, const char* text, uint32_t textSize);

private:
    struct Page {
        std::unique_ptr<char[]> bytes;
        uint32_t used = 0;
    };

    void resetDynamic();
    std::optional<std::string_view> staticText(StringID id) const;

    red::data::HashMapPrototype<uint32_t> static_{};
    const char* staticText_ = nullptr;
    uint32_t staticSize_ = 0;

    resmgr::HopscotchTable<uint32_t> dynamic_;
    std::vector<Page> pages_;
    // Offset of the next text as if the pages lay back to back.
    uint64_t nextOffset_ = 0;
    size_t count_ = 0;
};
