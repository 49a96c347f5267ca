#pragma once

// The container of recorded device commands: an ordered list of record
// pointers and the paged memory that owns the records. A frame records
// thousands of commands, so records are carved from pages that grow by
// doubling and survive the rewind after each execution.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "ari/command_records.h"

namespace ari {

class CommandMemoryPage {
public:
    CommandMemoryPage();
    // A page of `requestedSize` rounded up to 16 bytes; 0 gives a page
    // without storage that never hands out memory.
    explicit CommandMemoryPage(uint64_t requestedSize);
    CommandMemoryPage(CommandMemoryPage&& other) noexcept;
    CommandMemoryPage& operator=(CommandMemoryPage&& other) noexcept;
    CommandMemoryPage(const CommandMemoryPage&) = delete;
    CommandMemoryPage& operator=(const CommandMemoryPage&) = delete;

    void swap(CommandMemoryPage& other) noexcept;
    void rewind();
    uint64_t freeBytes() const { return size - used; }

    std::unique_ptr<uint8_t[]> storage;
    uint8_t* base = nullptr; // storage rounded up to 16
    uint64_t size = 0;       // usable bytes, a multiple of 16
    uint8_t* cursor = nullptr;
    uint64_t used = 0;
};

class CommandMemoryPool {
public:
    explicit CommandMemoryPool(uint64_t initialPageSize);

    // The size of the page added when a record of `recordSize` bytes does
    // not fit behind a last page of `lastPageSize` bytes: twice the last
    // page (or twice the record's next power of two when the page is
    // smaller than the record), at most 1 GiB.
    static uint64_t grownPageSize(uint64_t lastPageSize, uint64_t recordSize);

    // 16-byte aligned room for `size` bytes in the last page, adding a page
    // first when it has too little.
    void* allocate(uint64_t size);
    // Rewinds after execution and keeps the initial page and, when the last
    // recording needed it, the largest page.
    void reset();
    // Bytes handed out since the pages were last rewound.
    uint64_t usedBytes() const;

    std::vector<CommandMemoryPage> pages;
    uint32_t pagesAdded = 0;
    uint64_t initialPageSize;
};

class CommandList {
public:
    CommandList(size_t initialCommandCapacity, uint64_t initialPageSize);

    // Writes the record into command memory and appends its address.
    template <typename Record>
    Record* append(const Record& record)
    {
        void* place = memory.allocate(sizeof(Record));
        auto* written = new (place) Record(record);
        commands.push_back(written);
        return written;
    }

    // Memory for a block a record points to; allocate it before the record.
    void* allocate(uint64_t size) { return memory.allocate(size); }

    // Appends a RenderCallback command. The payload is not copied: it must
    // live until the list has run (command memory of this list serves).
    void addRenderCallback(RenderCallbackFunction function, const void* payload, uint64_t payloadSize,
                           const FrameBufferState* link, bool saveState);

    bool empty() const { return commands.empty(); }
    // Empties the record sequence, keeping its capacity.
    void clear() { commands.clear(); }
    // Exchanges the record sequences and the pages; each list keeps its
    // statistics and initial page size.
    void swapContents(CommandList& other) noexcept;

    std::vector<const void*> commands;
    CommandMemoryPool memory;
};

} // namespace ari
