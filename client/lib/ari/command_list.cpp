#include "ari/command_list.h"

#include <algorithm>
#include <bit>

namespace ari {

namespace {

// The cursor of a page without storage: never null, never written.
uint8_t emptyPagePlaceholder;

constexpr uint64_t roundUp16(uint64_t n)
{
    return (n + 15) & ~uint64_t{15};
}

constexpr uint64_t largePageThreshold = 0x20000000; // 512 MiB
constexpr uint64_t largestPageSize = 0x40000000;    // 1 GiB

} // namespace

CommandMemoryPage::CommandMemoryPage() : cursor(&emptyPagePlaceholder) {}

CommandMemoryPage::CommandMemoryPage(uint64_t requestedSize) : CommandMemoryPage()
{
    if (requestedSize == 0) {
        return;
    }
    size = roundUp16(requestedSize);
    // Out of memory ends the program through the allocator's own path.
    storage.reset(new uint8_t[size + 15]);
    base = reinterpret_cast<uint8_t*>(roundUp16(reinterpret_cast<uintptr_t>(storage.get())));
    cursor = base;
}

CommandMemoryPage::CommandMemoryPage(CommandMemoryPage&& other) noexcept : CommandMemoryPage()
{
    swap(other);
}

CommandMemoryPage& CommandMemoryPage::operator=(CommandMemoryPage&& other) noexcept
{
    CommandMemoryPage(std::move(other)).swap(*this);
    return *this;
}

void CommandMemoryPage::swap(CommandMemoryPage& other) noexcept
{
    std::swap(storage, other.storage);
    std::swap(base, other.base);
    std::swap(size, other.size);
    std::swap(cursor, other.cursor);
    std::swap(used, other.used);
}

void CommandMemoryPage::rewind()
{
    if (size != 0) {
        cursor = base;
        used = 0;
    }
}

CommandMemoryPool::CommandMemoryPool(uint64_t initialPageSize) : initialPageSize(initialPageSize)
{
    pages.emplace_back(initialPageSize);
}

uint64_t CommandMemoryPool::grownPageSize(uint64_t lastPageSize, uint64_t recordSize)
{
    const uint64_t base = lastPageSize < recordSize ? std::bit_ceil(recordSize) : lastPageSize;
    return base >= largePageThreshold ? largestPageSize : 2 * base;
}

void* CommandMemoryPool::allocate(uint64_t size)
{
    if (pages.back().freeBytes() < size) {
        pages.emplace_back(grownPageSize(pages.back().size, size));
        ++pagesAdded;
    }
    CommandMemoryPage& page = pages.back();
    void* place = page.cursor;
    if (page.size != 0) {
        const uint64_t taken = roundUp16(size);
        page.used += taken;
        page.cursor += taken;
    }
    return place;
}

uint64_t CommandMemoryPool::usedBytes() const
{
    uint64_t total = 0;
    for (const CommandMemoryPage& page : pages) {
        total += page.used;
    }
    return total;
}

void CommandMemoryPool::reset()
{
    if (pages.size() > 1) {
        const uint64_t largest = pages.back().size;
        bool haveInitial = pages.front().size == initialPageSize;
        if (!haveInitial) {
            for (CommandMemoryPage& page : pages) {
                if (page.size == initialPageSize) {
                    page.swap(pages.front());
                    haveInitial = true;
                    break;
                }
            }
        }
        const uint64_t used = usedBytes();
        if (haveInitial && largest > initialPageSize && used > initialPageSize) {
            pages.front().rewind();
            if (pages.size() > 2) {
                pages[1].swap(pages.back());
            }
            pages.resize(2);
        } else if (haveInitial) {
            pages.resize(1);
        } else {
            pages.front().swap(pages.back());
            pages.resize(1);
        }
    }
    pages.back().rewind();
}

CommandList::CommandList(size_t initialCommandCapacity, uint64_t initialPageSize) : memory(initialPageSize)
{
    commands.reserve(initialCommandCapacity);
}

void CommandList::addRenderCallback(RenderCallbackFunction function, const void* payload, uint64_t payloadSize,
                                    const FrameBufferState* link, bool saveState)
{
    RenderCallbackCommand record;
    record.function = function;
    record.payload = {payload, payloadSize};
    record.frameBuffer = link;
    record.preserveState = saveState ? 1 : 0;
    append(record);
}

void CommandList::swapContents(CommandList& other) noexcept
{
    commands.swap(other.commands);
    memory.pages.swap(other.memory.pages);
}

} // namespace ari
