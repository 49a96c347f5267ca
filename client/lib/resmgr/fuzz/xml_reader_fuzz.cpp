// Parses arbitrary bytes as XML text; whatever parses is read through every
// conversion and written back. The writer either refuses the tree or writes
// text that reads back as the same tree: the same names, attribute flags
// and values (element values less their carriage returns, which the format
// drops), attributes ahead of elements. The sanitizers catch any read or
// write outside the buffer.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "resmgr/xml_section.h"

namespace {

void readEverything(const XMLSectionPtr& root)
{
    std::vector<DataSectionPtr> pending{root};
    while (!pending.empty()) {
        DataSectionPtr node = std::move(pending.back());
        pending.pop_back();
        node->asBool(false);
        node->asInt(0);
        node->asUInt(0);
        node->asLong(0);
        node->asInt64(0);
        node->asUInt64(0);
        node->asDouble(0);
        node->asVector2({});
        node->asVector3({});
        node->asVector4({});
        node->asMatrixRow(1, {});
        node->asWideString();
        node->asBlob();
        for (int i = 0, count = node->countChildren(); i < count; ++i)
            pending.push_back(node->openChild(i));
    }
}

std::string withoutCarriageReturns(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// The children of a node, attributes first, each kind in its order.
std::vector<DataSectionPtr> inWrittenOrder(const DataSectionPtr& node)
{
    std::vector<DataSectionPtr> children;
    for (bool attributes : {true, false}) {
        for (int i = 0, count = node->countChildren(); i < count; ++i) {
            DataSectionPtr child = node->openChild(i);
            if (child->isAttribute() == attributes)
                children.push_back(std::move(child));
        }
    }
    return children;
}

bool sameTree(const DataSectionPtr& original, const DataSectionPtr& reread)
{
    std::vector<std::pair<DataSectionPtr, DataSectionPtr>> pending{{original, reread}};
    while (!pending.empty()) {
        auto [a, b] = std::move(pending.back());
        pending.pop_back();
        if (a->sectionName() != b->sectionName() || a->isAttribute() != b->isAttribute())
            return false;
        const std::string value = a->isAttribute() ? a->asString() : withoutCarriageReturns(a->asString());
        if (value != b->asString())
            return false;
        const std::vector<DataSectionPtr> childrenA = inWrittenOrder(a);
        const std::vector<DataSectionPtr> childrenB = inWrittenOrder(b);
        if (childrenA.size() != childrenB.size())
            return false;
        for (size_t i = 0; i < childrenA.size(); ++i)
            pending.emplace_back(childrenA[i], childrenB[i]);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XMLSectionPtr root = XMLSection::createFromBinary("root", BinaryPtr(new BinaryBlock(data, size)));
    if (!root)
        return 0;
    readEverything(root);
    BinaryPtr written = root->asBinary();
    if (!written)
        return 0;
    XMLSectionPtr reread = XMLSection::createFromBinary("root", written);
    if (!reread || !sameTree(root, reread))
        std::abort();
    return 0;
}
