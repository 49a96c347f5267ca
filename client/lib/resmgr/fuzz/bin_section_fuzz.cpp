// Two rules over arbitrary bytes.
// Read: the bytes as a packed binary section; every child is expanded and
// read, then the whole tree is repacked, and the repacked bytes must read
// back as the same tree.
// Build: the bytes as a script of edits that builds a tree (names up to
// several times the index's 4096-byte limit); its packed bytes must read
// back as the same tree, or packing must refuse, which it may only do when
// a name is too long.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "resmgr/bin_section.h"

namespace {

constexpr size_t kMaxName = 4096;

// Names, child counts and, for nodes without children, the bytes.
bool sameTree(const DataSectionPtr& original, const DataSectionPtr& reread)
{
    std::vector<std::pair<DataSectionPtr, DataSectionPtr>> pending{{original, reread}};
    while (!pending.empty()) {
        auto [a, b] = std::move(pending.back());
        pending.pop_back();
        if (a->sectionName() != b->sectionName() || a->countChildren() != b->countChildren())
            return false;
        if (a->countChildren() == 0) {
            const BinaryPtr bytesA = a->asBinary();
            const BinaryPtr bytesB = b->asBinary();
            const std::string_view viewA(bytesA->cdata(), bytesA->length());
            const std::string_view viewB(bytesB->cdata(), bytesB->length());
            if (viewA != viewB)
                return false;
        }
        for (int i = 0; i < a->countChildren(); ++i)
            pending.emplace_back(a->openChild(i), b->openChild(i));
    }
    return true;
}

void readRule(const uint8_t* data, size_t size)
{
    DataSectionPtr root(new BinSection("root", BinaryPtr(new BinaryBlock(data, size))));
    std::vector<DataSectionPtr> pending{root};
    while (!pending.empty()) {
        DataSectionPtr node = std::move(pending.back());
        pending.pop_back();
        node->sectionName();
        node->sizeInBytes();
        for (DataSectionPtr child : *node)
            pending.push_back(child);
    }
    BinaryPtr packed = root->asBinary();
    if (!packed)
        std::abort(); // every name read from an index fits one
    DataSectionPtr reread(new BinSection("root", packed));
    if (!sameTree(root, reread))
        std::abort();
}

void buildRule(FuzzedDataProvider& script)
{
    DataSectionPtr root(new BinSection("root", nullptr));
    std::vector<DataSectionPtr> path{root};
    bool nameTooLong = false;
    while (script.remaining_bytes() > 0) {
        DataSectionPtr& current = path.back();
        switch (script.ConsumeIntegralInRange<int>(0, 5)) {
        case 0: { // a child, its name a piece repeated
            const std::string piece = script.ConsumeRandomLengthString(16);
            const size_t repeats = script.ConsumeIntegralInRange<size_t>(0, 1200);
            std::string name;
            for (size_t i = 0; i < repeats && name.size() <= 3 * kMaxName; ++i)
                name += piece;
            nameTooLong = nameTooLong || name.size() > kMaxName;
            path.push_back(current->newSection(std::move(name)));
            break;
        }
        case 1: {
            const std::string bytes = script.ConsumeRandomLengthString(64);
            current->setBinary(BinaryPtr(new BinaryBlock(bytes.data(), bytes.size())));
            break;
        }
        case 2:
            if (path.size() > 1)
                path.pop_back();
            break;
        case 3:
            if (current->countChildren() > 0) {
                const int index = script.ConsumeIntegralInRange<int>(0, current->countChildren() - 1);
                current->delChild(current->openChild(index));
            }
            break;
        case 4:
            if (current->countChildren() > 0) {
                path.push_back(current->openChild(script.ConsumeIntegralInRange<int>(0, current->countChildren() - 1)));
            }
            break;
        default:
            current->asBinary(); // a repack in the middle of the edits
            break;
        }
    }
    // Edits may have dropped or replaced the long names: packing decides,
    // but a refusal needs a long name to have been made.
    BinaryPtr packed = root->asBinary();
    if (!packed) {
        if (!nameTooLong)
            std::abort();
        return;
    }
    DataSectionPtr reread(new BinSection("root", packed));
    if (!sameTree(root, reread))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    readRule(data, size);
    FuzzedDataProvider script(data, size);
    buildRule(script);
    return 0;
}
