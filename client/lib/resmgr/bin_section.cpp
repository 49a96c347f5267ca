#include "resmgr/bin_section.h"

#include <climits>
#include <cstring>
#include <mutex>

#include "cstdmf/log.h"
#include "resmgr/internal/tree_teardown.h"

namespace {

// One lock for all binary sections: it guards lazy expansion (the flag, the
// swap of the data block and the clearing of the children). Sections
// destroyed under it take the census lock, never the other way round.
std::mutex& expansionLock()
{
    static std::mutex lock;
    return lock;
}

uint32_t readU32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

void writeU32(char* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>(value >> (8 * i));
}

constexpr uint64_t roundUp4(uint64_t value)
{
    return (value + 3) & ~uint64_t{3};
}

constexpr uint64_t kMaxEntryLength = 0x10100000;
constexpr uint64_t kMaxNameLength = 4096;
constexpr uint64_t kExtensionBytes = 16;

} // namespace

BinSection::BinSection(std::string tag, BinaryPtr data) : tag_(std::move(tag)), data_(std::move(data)) {}

BinSection::~BinSection()
{
    ResMgrInternal::tearDownChildren(children_, takeChildren);
}

std::vector<DataSectionPtr> BinSection::takeChildren(DataSection& node)
{
    // Children of other kinds release their own subtrees.
    auto* binary = dynamic_cast<BinSection*>(&node);
    if (binary == nullptr)
        return {};
    std::vector<DataSectionPtr> children = std::move(binary->children_);
    binary->children_.clear();
    return children;
}

bool BinSection::parseIndex(const BinaryPtr& block, const IndexVisitor& visitor)
{
    if (!block || block->cdata() == nullptr || block->length() < 12)
        return false;
    const char* bytes = block->cdata();
    const uint64_t n = block->length();

    const bool hasMagic = readU32(bytes) == kMagic;
    uint64_t dataCursor = hasMagic ? 4 : 0;
    const auto indexLength = static_cast<int32_t>(readU32(bytes + n - 4));
    const int64_t indexStartSigned = static_cast<int64_t>(n) - indexLength - 4;
    if (indexStartSigned < static_cast<int64_t>(dataCursor) || indexStartSigned >= static_cast<int64_t>(n - 4)) {
        return false;
    }
    const auto indexStart = static_cast<uint64_t>(indexStartSigned);
    uint64_t cursor = indexStart;

    while (cursor + 12 <= n) {
        uint64_t dataLength = readU32(bytes + cursor);
        cursor += 4;
        if (((dataLength & 0x80000000u) != 0 || hasMagic) && cursor + kExtensionBytes + 8 <= n) {
            dataLength &= 0x7FFFFFFFu;
            cursor += kExtensionBytes;
        }
        const uint64_t nameLength = readU32(bytes + cursor);
        cursor += 4;

        if (dataLength > kMaxEntryLength || dataCursor + dataLength > indexStart || nameLength > kMaxNameLength ||
            cursor + nameLength > n - 4) {
            return false;
        }
        const std::string_view name(bytes + cursor, nameLength);
        cursor += hasMagic ? roundUp4(nameLength) : nameLength;
        visitor(name, dataCursor, dataLength);
        dataCursor += roundUp4(dataLength);
    }
    return true;
}

void BinSection::introspect()
{
    std::lock_guard<std::mutex> guard(expansionLock());
    if (introspected_)
        return;
    introspected_ = true;

    std::vector<DataSectionPtr> parsed;
    const BinaryPtr& block = data_;
    const bool valid = parseIndex(block, [&](std::string_view name, uint64_t offset, uint64_t length) {
        BinaryPtr view(new BinaryBlock(block->data() + offset, length, BinaryBlock::OwnerPtr(block.get())));
        parsed.push_back(
            createAppropriateSection(std::string(name), std::move(view), false, &BinSectionCreator::instance()));
    });
    if (valid) {
        children_.insert(children_.end(), std::make_move_iterator(parsed.begin()),
                         std::make_move_iterator(parsed.end()));
    }
}

int BinSection::countChildren()
{
    introspect();
    return static_cast<int>(children_.size());
}

DataSectionPtr BinSection::openChild(int index)
{
    introspect();
    const auto unsignedIndex = static_cast<uint32_t>(index);
    return unsignedIndex < children_.size() ? children_[unsignedIndex] : nullptr;
}

DataSectionPtr BinSection::newSection(std::string tag, DataSectionCreator*)
{
    introspect();
    DataSectionPtr child(new BinSection(std::move(tag), BinaryPtr(new BinaryBlock(nullptr, 0))));
    children_.push_back(child);
    return child;
}

DataSectionPtr BinSection::findChild(std::string_view tag, DataSectionCreator*)
{
    introspect();
    for (const DataSectionPtr& child : children_) {
        if (child->sectionName() == tag)
            return child;
    }
    return nullptr;
}

void BinSection::delChild(DataSectionPtr child)
{
    introspect();
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == child.get()) {
            children_.erase(it);
            return;
        }
    }
}

void BinSection::delChild(std::string_view tag)
{
    introspect();
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if ((*it)->sectionName() == tag) {
            children_.erase(it);
            return;
        }
    }
}

void BinSection::delChildren()
{
    std::vector<DataSectionPtr> dropped;
    {
        std::lock_guard<std::mutex> guard(expansionLock());
        introspected_ = true;
        dropped = std::move(children_);
        children_.clear();
        data_ = BinaryPtr(new BinaryBlock(nullptr, 0));
    }
    ResMgrInternal::tearDownChildren(dropped, takeChildren);
}

std::string BinSection::sectionName() const
{
    return tag_;
}

uint64_t BinSection::sizeInBytes() const
{
    return data_ ? data_->length() : 0;
}

bool BinSection::save(std::string_view saveAsFileName)
{
    if (!saveAsFileName.empty()) {
        DataSectionPtr newParent;
        std::string newTag;
        if (!splitSaveAsFileName(saveAsFileName, newParent, newTag))
            return false;
        parent_ = std::move(newParent);
        tag_ = std::move(newTag);
    }
    if (parent_)
        return parent_->saveChild(DataSectionPtr(this), true);
    OV_LOG_TEXT(Logging::Level::Error, "ResMgr", "BinSection: Can't save a section without a parent.\n");
    return false;
}

void BinSection::setParent(DataSectionPtr parent)
{
    parent_ = std::move(parent);
}

bool BinSection::setBinary(BinaryPtr data)
{
    std::vector<DataSectionPtr> dropped;
    {
        std::lock_guard<std::mutex> guard(expansionLock());
        data_ = std::move(data);
        introspected_ = false;
        dropped = std::move(children_);
        children_.clear();
    }
    ResMgrInternal::tearDownChildren(dropped, takeChildren);
    return true;
}

bool BinSection::isExpanded()
{
    std::lock_guard<std::mutex> guard(expansionLock());
    return introspected_;
}

// An expanded section's bytes are its children packed anew; an expanded
// child repacks first. The walk is post-order over a heap stack, so a tree
// of any depth can be packed. Sections repacked before a failure keep the
// same children, so stopping there leaves the tree as it was.
BinaryPtr BinSection::asBinary()
{
    if (isExpanded()) {
        struct Visit {
            BinSection* section;
            size_t nextChild;
        };
        std::vector<Visit> stack{{this, 0}};
        while (!stack.empty()) {
            Visit& top = stack.back();
            if (top.nextChild < top.section->children_.size()) {
                auto* child = dynamic_cast<BinSection*>(top.section->children_[top.nextChild++].get());
                if (child != nullptr && child->isExpanded())
                    stack.push_back({child, 0});
                continue;
            }
            BinSection* section = top.section;
            stack.pop_back();
            BinaryPtr packed = section->pack();
            if (!packed)
                return nullptr;
            section->setBinary(std::move(packed));
            section->introspect();
        }
    }
    std::lock_guard<std::mutex> guard(expansionLock());
    return data_ ? data_ : BinaryPtr(new BinaryBlock(nullptr, 0));
}

namespace {

// Why an entry cannot stand in a packed index, logged; false when it can.
bool refusedEntry(const std::string& parent, const std::string& name, uint64_t length)
{
    constexpr size_t kShownName = 64;
    const std::string shown = name.size() > kShownName ? name.substr(0, kShownName) + "..." : name;
    if (name.size() > kMaxNameLength) {
        OV_LOGF(Logging::Level::Error, "ResMgr",
                "BinSection: Can't pack the child '%s' of '%s': its name has %zu bytes, more than %llu.\n",
                shown.c_str(), parent.c_str(), name.size(), static_cast<unsigned long long>(kMaxNameLength));
        return true;
    }
    if (length > kMaxEntryLength) {
        OV_LOGF(Logging::Level::Error, "ResMgr",
                "BinSection: Can't pack the child '%s' of '%s': it holds %llu bytes, more than %llu.\n", shown.c_str(),
                parent.c_str(), static_cast<unsigned long long>(length),
                static_cast<unsigned long long>(kMaxEntryLength));
        return true;
    }
    return false;
}

} // namespace

// Packs the current children. Binary children contribute their current
// block (already repacked by the walk in asBinary), other kinds their
// asBinary.
BinaryPtr BinSection::pack()
{
    if (children_.empty())
        return data_ ? data_ : BinaryPtr(new BinaryBlock(nullptr, 0));

    struct Entry {
        BinaryPtr block;
        std::string name;
    };
    std::vector<Entry> entries;
    entries.reserve(children_.size());
    uint64_t dataSize = 4;
    uint64_t indexSize = 0;
    for (const DataSectionPtr& child : children_) {
        auto* binary = dynamic_cast<BinSection*>(child.get());
        BinaryPtr block;
        if (binary != nullptr) {
            std::lock_guard<std::mutex> guard(expansionLock());
            block = binary->data_;
        } else {
            block = child->asBinary();
        }
        const uint64_t length = block ? block->length() : 0;
        Entry entry{std::move(block), child->sectionName()};
        if (refusedEntry(tag_, entry.name, length))
            return nullptr;
        dataSize += roundUp4(length);
        indexSize += 4 + kExtensionBytes + 4 + roundUp4(entry.name.size());
        entries.push_back(std::move(entry));
    }
    // The index length is stored as a signed 32-bit value.
    if (indexSize > INT32_MAX) {
        OV_LOGF(Logging::Level::Error, "ResMgr",
                "BinSection: Can't pack the %zu children of '%s': their index is too long.\n", entries.size(),
                tag_.c_str());
        return nullptr;
    }

    BinaryPtr packed(new BinaryBlock(nullptr, dataSize + indexSize + 4));
    char* out = packed->data();
    if (out == nullptr) {
        OV_LOGF(Logging::Level::Error, "ResMgr", "BinSection: Can't pack '%s': no memory for %llu bytes.\n",
                tag_.c_str(), static_cast<unsigned long long>(dataSize + indexSize + 4));
        return nullptr;
    }
    std::memset(out, 0, static_cast<size_t>(dataSize + indexSize + 4));

    writeU32(out, kMagic);
    uint64_t offset = 4;
    for (const Entry& entry : entries) {
        if (entry.block && entry.block->length() != 0) {
            std::memcpy(out + offset, entry.block->cdata(), static_cast<size_t>(entry.block->length()));
        }
        offset += roundUp4(entry.block ? entry.block->length() : 0);
    }
    for (const Entry& entry : entries) {
        writeU32(out + offset, static_cast<uint32_t>(entry.block ? entry.block->length() : 0));
        offset += 4 + kExtensionBytes;
        writeU32(out + offset, static_cast<uint32_t>(entry.name.size()));
        offset += 4;
        std::memcpy(out + offset, entry.name.data(), entry.name.size());
        offset += roundUp4(entry.name.size());
    }
    writeU32(out + offset, static_cast<uint32_t>(indexSize));
    return packed;
}

BinSectionCreator& BinSectionCreator::instance()
{
    static BinSectionCreator creator;
    return creator;
}

DataSectionPtr BinSectionCreator::create(DataSectionPtr, std::string tag)
{
    return DataSectionPtr(new BinSection(std::move(tag), nullptr));
}

DataSectionPtr BinSectionCreator::load(DataSectionPtr, std::string tag, BinaryPtr data)
{
    return DataSectionPtr(new BinSection(std::move(tag), std::move(data)));
}
