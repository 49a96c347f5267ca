#include "resmgr/binary_block.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <new>

#include "cstdmf/log.h"

namespace {

char* allocateAtLeastOne(uint64_t length)
{
    const uint64_t size = std::max<uint64_t>(length, 1);
    if (size > SIZE_MAX)
        return nullptr;
    return new (std::nothrow) char[static_cast<size_t>(size)];
}

} // namespace

BinaryBlock::BinaryBlock(const void* source, uint64_t length, OwnerPtr owner) : owner_(std::move(owner))
{
    if (owner_) {
        data_ = static_cast<char*>(const_cast<void*>(source));
        length_ = length;
        return;
    }
    data_ = allocateAtLeastOne(length);
    ownsData_ = true;
    if (data_ == nullptr) {
        if (length != 0) {
            OV_LOG(Logging::Level::Info, "ResMgr", "BinaryBlock: Failed to alloc {} bytes\n", length);
        }
        return;
    }
    length_ = length;
    if (source != nullptr && length != 0)
        std::memcpy(data_, source, static_cast<size_t>(length));
}

BinaryBlock::BinaryBlock(std::istream& stream, std::streamoff length)
{
    const uint64_t requested = length > 0 ? static_cast<uint64_t>(length) : 0;
    data_ = allocateAtLeastOne(requested);
    ownsData_ = true;
    if (data_ == nullptr) {
        if (length > 0) {
            OV_LOG(Logging::Level::Info, "ResMgr", "BinaryBlock: Failed to alloc {} bytes (creating from stream)\n",
                   length);
        }
        return;
    }

    const std::streampos start = stream.tellg();
    stream.seekg(0, std::ios::end);
    const std::streampos end = stream.tellg();
    stream.seekg(start);
    const uint64_t remaining = (start >= 0 && end >= start) ? static_cast<uint64_t>(end - start) : 0;

    const uint64_t wanted = std::min(requested, remaining);
    uint64_t got = 0;
    if (wanted != 0) {
        stream.read(data_, static_cast<std::streamsize>(wanted));
        got = static_cast<uint64_t>(stream.gcount());
    }
    if (got < requested)
        std::memset(data_ + got, 0, static_cast<size_t>(requested - got));
    length_ = got;
}

// A view of a view of a view... (nested packed sections) would release its
// owners by recursion; instead each owner of which this is the last holder
// hands its own owner over first. Blocks are never in a registry of plain
// pointers, so a count of 1 cannot rise again under our feet.
BinaryBlock::~BinaryBlock()
{
    if (ownsData_)
        delete[] data_;
    OwnerPtr owner = std::move(owner_);
    while (owner && owner->refCount() == 1) {
        auto* view = dynamic_cast<BinaryBlock*>(owner.get());
        if (view == nullptr || !view->owner_)
            break;
        OwnerPtr next = std::move(view->owner_);
        owner = std::move(next);
    }
}
