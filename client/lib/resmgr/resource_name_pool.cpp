#include "resmgr/resource_name_pool.h"

#include <cstring>

#include "cstdmf/log.h"

ResourceNamePool::ResourceNamePool()
{
    resetDynamic();
}

ResourceNamePool::~ResourceNamePool() = default;

void ResourceNamePool::resetDynamic()
{
    dynamic_.clear();
    pages_.clear();
    pages_.push_back({std::make_unique<char[]>(kPageSize), 0});
    nextOffset_ = 0;
    count_ = 0;
}

void ResourceNamePool::setStatic(const red::data::HashMapPrototype<uint32_t>& offsets, const char* text,
                                 uint32_t textSize)
{
    static_ = offsets;
    staticText_ = text;
    staticSize_ = textSize;
    resetDynamic();
}

std::optional<std::string_view> ResourceNamePool::staticText(StringID id) const
{
    if (staticText_ == nullptr)
        return std::nullopt;
    const int32_t at = resmgr::hopscotchFind(static_.buckets, static_.capacity, id);
    if (at < 0)
        return std::nullopt;
    const uint32_t offset = resmgr::hopscotchValue(static_.values, at);
    if (offset >= staticSize_)
        return std::string_view();
    const char* start = staticText_ + offset;
    const void* end = std::memchr(start, '\0', staticSize_ - offset);
    return std::string_view(start, end ? static_cast<const char*>(end) - start : staticSize_ - offset);
}

StringID ResourceNamePool::insert(StringID id, std::string_view text)
{
    if (staticText(id) || dynamic_.find(id) >= 0)
        return id;
    const uint64_t bytes = uint64_t(text.size()) + 1;
    if (bytes > kPageSize) {
        OV_LOG(Logging::Level::Error, "Other", "ResourceNamePool: a text of {} bytes does not fit a page; not kept\n",
               text.size());
        return id;
    }
    Page* page = &pages_.back();
    uint64_t offset = nextOffset_;
    const bool fits = page->used + bytes <= kPageSize;
    if (!fits)
        offset += kPageSize - page->used;
    if (offset > UINT32_MAX || !dynamic_.set(id, static_cast<uint32_t>(offset)))
        return id;
    if (!fits) {
        pages_.push_back({std::make_unique<char[]>(kPageSize), 0});
        page = &pages_.back();
    }
    std::memcpy(page->bytes.get() + page->used, text.data(), text.size());
    page->bytes[page->used + text.size()] = '\0';
    page->used += static_cast<uint32_t>(bytes);
    nextOffset_ = offset + bytes;
    ++count_;
    return id;
}

std::optional<std::string_view> ResourceNamePool::find(StringID id) const
{
    if (auto text = staticText(id))
        return text;
    const int32_t at = dynamic_.find(id);
    if (at < 0)
        return std::nullopt;
    const uint32_t offset = dynamic_.valueAt(at);
    const Page& page = pages_[offset / kPageSize];
    return std::string_view(page.bytes.get() + offset % kPageSize);
}
