#include "pyscript/name_table.h"

#include <cstring>

namespace OV {

NameTable::NameTable()
{
    nodes_.push_back(std::make_unique<Node>());
}

NameTable::Lookup NameTable::walk(const char* name) const
{
    Lookup lookup;
    for (;;) {
        const auto byte = static_cast<unsigned char>(name[lookup.position]);
        lookup.slot = (*nodes_[lookup.node])[byte];
        if (lookup.slot > 0 && byte != 0) {
            lookup.node = size_t(lookup.slot);
            ++lookup.position;
            continue;
        }
        return lookup;
    }
}

bool NameTable::matches(const Lookup& lookup, const char* name) const
{
    if (lookup.slot >= 0) {
        return false;
    }
    // Both names share everything before the byte that chose the slot.
    const Entry& entry = entries_[size_t(~lookup.slot)];
    return std::strcmp(entry.key.c_str() + lookup.position, name + lookup.position) == 0;
}

const NameTable::Entry* NameTable::find(const char* name) const
{
    const Lookup lookup = walk(name);
    return matches(lookup, name) ? &entries_[size_t(~lookup.slot)] : nullptr;
}

const NameTable::Entry* NameTable::addEntry(size_t node, unsigned char byte, const char* name, int32_t value)
{
    const size_t index = entries_.size();
    entries_.push_back({name, value});
    (*nodes_[node])[byte] = int16_t(~int32_t(index));
    return &entries_.back();
}

const NameTable::Entry* NameTable::insert(const char* name, int32_t value)
{
    const Lookup lookup = walk(name);
    if (matches(lookup, name)) {
        Entry& entry = entries_[size_t(~lookup.slot)];
        entry.value = value;
        return &entry;
    }
    if (entries_.size() >= kMaxEntries) {
        return nullptr;
    }
    const auto byteAt = [](const char* text, size_t position) { return static_cast<unsigned char>(text[position]); };
    if (lookup.slot == 0) {
        return addEntry(lookup.node, byteAt(name, lookup.position), name, value);
    }
    if (lookup.slot > 0) {
        // Only a name that ended on a node's own byte lands here, which the
        // tree never builds.
        return nullptr;
    }

    // Split: a new node for every further byte both names share.
    const int16_t existingSlot = lookup.slot;
    const char* existing = entries_[size_t(~existingSlot)].key.c_str();
    size_t shared = 0;
    while (byteAt(name, lookup.position + shared) == byteAt(existing, lookup.position + shared)) {
        ++shared;
    }
    if (nodes_.size() + shared > kMaxNodes) {
        return nullptr;
    }
    size_t node = lookup.node;
    size_t position = lookup.position;
    for (size_t i = 0; i < shared; ++i, ++position) {
        const size_t next = nodes_.size();
        nodes_.push_back(std::make_unique<Node>());
        (*nodes_[node])[byteAt(name, position)] = int16_t(next);
        node = next;
    }
    (*nodes_[node])[byteAt(existing, position)] = existingSlot;
    return addEntry(node, byteAt(name, position), name, value);
}

} // namespace OV
