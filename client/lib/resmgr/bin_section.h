#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "resmgr/data_section.h"

// The section kind of raw bytes. A leaf's value is its block; a container's
// block is a packed index of named child blocks (see bin_section.txt). Which
// one it is shows on first use of the children, when the bytes are tried as
// an index; child blocks are views into the parent's block. Asking an
// expanded section for its bytes packs its children anew.
class BinSection : public DataSection {
public:
    BinSection(std::string tag, BinaryPtr data);
    ~BinSection() override;

    int countChildren() override;
    DataSectionPtr openChild(int index) override;
    DataSectionPtr newSection(std::string tag, DataSectionCreator* creator = nullptr) override;
    DataSectionPtr findChild(std::string_view tag, DataSectionCreator* creator = nullptr) override;
    void delChild(DataSectionPtr child) override;
    void delChild(std::string_view tag) override;
    void delChildren() override;

    std::string sectionName() const override;
    uint64_t sizeInBytes() const override;
    bool save(std::string_view saveAsFileName = {}) override;
    void setParent(DataSectionPtr parent) override;

    // The bytes; null when a child cannot stand in a packed index (a name
    // over 4096 bytes, data over the entry limit), which is logged naming the
    // child, and the tree is left as it was. A section that never had a block
    // gives an empty one.
    BinaryPtr asBinary() override;
    bool setBinary(BinaryPtr data) override;

    // Magic number that starts every block this class packs.
    static constexpr uint32_t kMagic = 0x42A14E65;

private:
    using IndexVisitor = std::function<void(std::string_view name, uint64_t offset, uint64_t length)>;

    // Reads `block` as a packed index, calling the visitor per entry in order.
    // False when the block is not a valid index (the visitor may have been
    // called for earlier entries).
    static bool parseIndex(const BinaryPtr& block, const IndexVisitor& visitor);

    void introspect();
    bool isExpanded();
    // The children packed, or null (logged) when one cannot be indexed.
    BinaryPtr pack();
    // Empties a binary node's children out for a teardown without recursion.
    static std::vector<DataSectionPtr> takeChildren(DataSection& node);

    std::string tag_;
    BinaryPtr data_;
    std::vector<DataSectionPtr> children_;
    DataSectionPtr parent_;
    bool introspected_ = false;
};

// Makes binary sections; the parent argument is not kept.
class BinSectionCreator : public DataSectionCreator {
public:
    static BinSectionCreator& instance();

    DataSectionPtr create(DataSectionPtr parent, std::string tag) override;
    DataSectionPtr load(DataSectionPtr parent, std::string tag, BinaryPtr data) override;
};
