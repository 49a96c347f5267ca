#include "resmgr/bin_section.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using namespace ResMgrTest;

std::string u32(uint32_t v)
{
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

const std::string kMagic = u32(BinSection::kMagic);

DataSectionPtr binary(const std::string& bytes, const char* name = "bin")
{
    return DataSectionPtr(new BinSection(name, block(bytes)));
}

// The packed form of one child 'a' holding "hello".
std::string packedHello()
{
    return kMagic + "hello" + std::string(3, '\0') + u32(5) + std::string(16, '\0') + u32(1) + "a" +
           std::string(3, '\0') + u32(28);
}

TEST(BinSectionTest, OneChildPacksToTheDocumentedBytes)
{
    DataSectionPtr root(new BinSection("root", nullptr));
    root->newSection("a")->setBinary(block("hello"));
    const std::string packed = text(root->asBinary());
    EXPECT_EQ(packed.size(), 44u);
    EXPECT_EQ(packed, packedHello());
}

TEST(BinSectionTest, PackedBlocksExpandIntoViews)
{
    BinaryPtr bytes = block(packedHello());
    DataSectionPtr root(new BinSection("root", bytes));
    ASSERT_EQ(root->countChildren(), 1);
    DataSectionPtr a = root->openChild(0);
    EXPECT_EQ(a->sectionName(), "a");
    BinaryPtr content = a->asBinary();
    EXPECT_EQ(text(content), "hello");
    EXPECT_EQ(content->cdata(), bytes->cdata() + 4); // no copy
    EXPECT_TRUE(content->isView());
    EXPECT_EQ(a->sizeInBytes(), 5u);
    EXPECT_FALSE(root->openChild(1));
    EXPECT_FALSE(root->openChild(-1));
}

TEST(BinSectionTest, BlockWithoutMagic)
{
    // Plain entries: no extension, names unpadded; data still 4-aligned. The
    // second entry is extended by bit 31.
    const std::string data = std::string("abc") + '\0' + "wxyz";
    const std::string index = u32(3) + u32(2) + "p1" + u32(0x80000000u | 4) + std::string(16, '\0') + u32(3) + "p22";
    DataSectionPtr root = binary(data + index + u32(static_cast<uint32_t>(index.size())));
    ASSERT_EQ(root->countChildren(), 2);
    EXPECT_EQ(root->openChild(0)->sectionName(), "p1");
    EXPECT_EQ(text(root->openChild(0)->asBinary()), "abc");
    EXPECT_EQ(root->openChild(1)->sectionName(), "p22");
    EXPECT_EQ(text(root->openChild(1)->asBinary()), "wxyz");
}

TEST(BinSectionTest, MalformedIndexesLeaveALeaf)
{
    const std::string good = packedHello();
    auto withEntry = [](uint32_t dataLength, uint32_t nameLength, const std::string& name) {
        std::string entry = u32(dataLength) + std::string(16, '\0') + u32(nameLength) + name;
        entry.resize((entry.size() + 3) & ~size_t{3}, '\0');
        return kMagic + std::string(8, 'd') + entry + u32(static_cast<uint32_t>(entry.size()));
    };
    const struct {
        std::string bytes;
        const char* why;
    } cases[] = {
        {std::string(11, '\0'), "11 bytes"},
        {good.substr(0, 40) + u32(1000), "index length points before the block"},
        {good.substr(0, 40) + u32(0xFFFFFFFFu), "index length -1"},
        {good.substr(0, 40) + u32(0x80000000u), "index length most negative"},
        {good.substr(0, 40) + u32(0x7FFFFFFFu), "index length most positive"},
        {withEntry(4, 4097, std::string(4097, 'n')), "name length 4097"},
        {withEntry(9, 1, "a"), "data runs into the index"},
        {withEntry(0x10100001u, 1, "a"), "data length above the limit"},
        {withEntry(0xFFFFFFFFu, 1, "a"), "data length that would wrap"},
        {withEntry(4, 0xFFFFFFF0u, "a"), "negative name length"},
        {withEntry(4, 20, "a"), "name past the end"},
    };
    for (const auto& c : cases) {
        BinaryPtr bytes = block(c.bytes);
        DataSectionPtr section(new BinSection("leaf", bytes));
        EXPECT_EQ(section->countChildren(), 0) << c.why;
        EXPECT_EQ(section->asBinary().get(), bytes.get()) << c.why;
    }
}

TEST(BinSectionTest, EveryTruncatedPrefixIsSafe)
{
    DataSectionPtr root(new BinSection("root", nullptr));
    root->newSection("first")->setBinary(block("12345"));
    DataSectionPtr nested = root->newSection("nested");
    nested->newSection("x")->setBinary(block("xx"));
    nested->newSection("y")->setBinary(block(""));
    const std::string packed = text(root->asBinary());
    for (size_t length = 0; length <= packed.size(); ++length) {
        DataSectionPtr section = binary(packed.substr(0, length));
        // Walk two levels; the sanitizers watch every read.
        for (DataSectionPtr child : *section) {
            for (DataSectionPtr grandchild : *child)
                grandchild->asBinary();
        }
    }
}

TEST(BinSectionTest, NestedTreesRoundTrip)
{
    DataSectionPtr root(new BinSection("root", nullptr));
    root->writeBinary("a/b", block("ab"));
    root->writeBinary("a/c", block("a-c"));
    root->writeBinary("d", block(""));
    DataSectionPtr reread = binary(text(root->asBinary()), "root");
    EXPECT_EQ(text(reread->readBinary("a/b")), "ab");
    EXPECT_EQ(text(reread->readBinary("a/c")), "a-c");
    ASSERT_TRUE(reread->openSection("d"));
    EXPECT_EQ(reread->readBinary("d")->length(), 0u);
    EXPECT_EQ(reread->compare(root), 0);
}

TEST(BinSectionTest, NewSectionTurnsALeafIntoAContainer)
{
    DataSectionPtr leaf = binary("plain bytes");
    DataSectionPtr child = leaf->newSection("child");
    EXPECT_EQ(leaf->countChildren(), 1);
    EXPECT_EQ(child->asBinary()->length(), 0u);
    const std::string packed = text(leaf->asBinary());
    EXPECT_EQ(packed.substr(0, 4), kMagic);
    EXPECT_EQ(leaf->countChildren(), 1);
}

TEST(BinSectionTest, RepackingReplacesTheChildObjects)
{
    DataSectionPtr root = binary(packedHello());
    DataSectionPtr before = root->findChild("a");
    root->asBinary();
    DataSectionPtr after = root->findChild("a");
    EXPECT_NE(before.get(), after.get());
    EXPECT_EQ(root->childIndex(before), -1);
    EXPECT_EQ(text(after->asBinary()), "hello");
    EXPECT_EQ(text(before->asBinary()), "hello"); // it keeps its own content
}

TEST(BinSectionTest, EditingChildren)
{
    DataSectionPtr root = binary(packedHello());
    root->newSection("b")->setBinary(block("bee"));
    root->newSection("a");
    root->delChild(std::string_view("a"));
    EXPECT_EQ(root->countChildren(), 2);
    EXPECT_EQ(root->openChild(0)->sectionName(), "b");
    root->delChild(root->openChild(0));
    EXPECT_EQ(root->openChild(0)->sectionName(), "a");
    root->delChildren();
    EXPECT_EQ(root->countChildren(), 0);
    EXPECT_EQ(root->asBinary()->length(), 0u);

    EXPECT_TRUE(root->setBinary(block(packedHello())));
    EXPECT_EQ(root->countChildren(), 1);
}

TEST(BinSectionTest, ConvertsNoValues)
{
    DataSectionPtr section = binary("42");
    EXPECT_EQ(section->asInt(7), 7);
    EXPECT_EQ(section->asString("d"), "d");
    EXPECT_EQ(section->asVector3({1, 2, 3}), Vector3(1, 2, 3));
    EXPECT_FALSE(section->setInt(3));
    EXPECT_FALSE(section->setString("x"));
    EXPECT_FALSE(section->insertSection("x", 0));
    EXPECT_EQ(section->sizeInBytes(), 2u);
    EXPECT_EQ(DataSectionPtr(new BinSection("none", nullptr))->sizeInBytes(), 0u);
}

TEST(BinSectionTest, XmlChildrenOfAPackedBlockStayBinary)
{
    DataSectionPtr root(new BinSection("root", nullptr));
    root->newSection("doc.xml")->setBinary(block("<a>1</a>"));
    DataSectionPtr reread = binary(text(root->asBinary()));
    DataSectionPtr doc = reread->openSection("doc.xml");
    EXPECT_TRUE(dynamic_cast<BinSection*>(doc.get()));
    EXPECT_EQ(text(doc->asBinary()), "<a>1</a>");
}

// What a packed index cannot hold is refused with a message naming the
// child, and the tree stays as it was, valid siblings included.
TEST(BinSectionTest, ChildrenAPackedIndexCannotHoldAreRefused)
{
    struct Case {
        const char* what;
        std::string name;
        uint64_t length;
        const char* message;
    } cases[] = {
        {"a name of 4097 bytes", std::string(4097, 'n'), 1, "its name has 4097 bytes, more than 4096"},
        {"data over the entry limit", "big", 0x10100001, "it holds 269484033 bytes, more than 269484032"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataSectionPtr root(new BinSection("root", nullptr));
        root->newSection("kept")->setBinary(block("valid"));
        DataSectionPtr deep = root->newSection("deep");
        deep->newSection(c.name)->setBinary(BinaryPtr(new BinaryBlock(nullptr, c.length)));
        ScopedCapture capture;
        EXPECT_EQ(root->asBinary(), nullptr);
        ASSERT_EQ(capture.matching(c.message).size(), 1u);
        EXPECT_NE(capture.matching("of 'deep'").size(), 0u);
        ASSERT_EQ(root->countChildren(), 2);
        EXPECT_EQ(text(root->openSection("kept")->asBinary()), "valid");
        EXPECT_EQ(root->openSection("deep")->countChildren(), 1);

        // A copy of such a tree leaves its target alone.
        DataSectionPtr target = binary("before");
        target->copy(root);
        EXPECT_EQ(text(target->asBinary()), "before");
    }

    // A section that never had a block has empty bytes, expanded or not.
    for (const bool expanded : {false, true}) {
        DataSectionPtr fresh(new BinSection("fresh", nullptr));
        if (expanded) {
            EXPECT_EQ(fresh->countChildren(), 0);
        }
        const BinaryPtr bytes = fresh->asBinary();
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->length(), 0u);
    }

    // The largest name that fits packs and reads back.
    DataSectionPtr root(new BinSection("root", nullptr));
    root->newSection(std::string(4096, 'n'))->setBinary(block("x"));
    DataSectionPtr reread = binary(text(root->asBinary()));
    ASSERT_EQ(reread->countChildren(), 1);
    EXPECT_EQ(reread->openChild(0)->sectionName(), std::string(4096, 'n'));
}

} // namespace
