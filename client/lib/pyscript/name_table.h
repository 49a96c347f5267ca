#pragma once

// A name-to-value table for enumeration names that scripts read and write:
// a byte-wise search tree in which a node exists only for a byte position
// that two or more names share, so a lookup reads one slot per byte of the
// shortest distinguishing prefix and then compares the rest of the name
// once. Built at start-up and only read afterwards.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace OV {

class NameTable {
public:
    struct Entry {
        std::string key;
        int32_t value = 0;
    };

    // Slots are 16 bits wide: positive numbers name nodes, complements name
    // entries.
    static constexpr size_t kMaxNodes = 32768; // the root and 32767 more
    static constexpr size_t kMaxEntries = 32768;

    NameTable();

    // The entry of exactly that name (case-sensitive), or null.
    const Entry* find(const char* name) const;
    // Adds the name, or gives an existing name the new value. Null when the
    // table is full.
    const Entry* insert(const char* name, int32_t value);

    // The entries in the order they were added.
    const std::deque<Entry>& entries() const { return entries_; }

    // The tree itself, for tests: slot `byte` of node `node`.
    size_t nodeCount() const { return nodes_.size(); }
    int16_t slot(size_t node, unsigned char byte) const { return (*nodes_[node])[byte]; }

private:
    using Node = std::array<int16_t, 256>;

    struct Lookup {
        size_t node = 0;     // where the walk stopped
        size_t position = 0; // the name's byte that chose the slot
        int16_t slot = 0;    // that slot's content
    };
    Lookup walk(const char* name) const;
    bool matches(const Lookup& lookup, const char* name) const;
    const Entry* addEntry(size_t node, unsigned char byte, const char* name, int32_t value);

    std::vector<std::unique_ptr<Node>> nodes_;
    std::deque<Entry> entries_;
};

} // namespace OV
