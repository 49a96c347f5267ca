#include "resmgr/data_section.h"

#include <gtest/gtest.h>

#include "resmgr/bin_section.h"
#include "resmgr/resource_tree.h"
#include "test_support.h"

namespace {

using namespace ResMgrTest;

// A tree of XML sections to walk: root/a/b (value "ab"), root/a/b (second
// "b", value "ab2"), root/a (second "a") /b (value "a2b"), root/"" /x.
XMLSectionPtr sample()
{
    XMLSectionPtr root = parse("<root><a><b>ab</b><b>ab2</b></a><a><b>a2b</b></a></root>");
    SuspendXMLTagValidation quiet;
    root->newSection("")->newSection("x")->setString("empty-tag child");
    return root;
}

TEST(DataSectionPathTest, OpenSectionSlashes)
{
    XMLSectionPtr root = sample();
    EXPECT_EQ(root->openSection("").get(), root.get());
    EXPECT_EQ(root->openSection("a/b")->asString(), "ab");
    EXPECT_EQ(root->openSection("a//b").get(), root->openSection("a/b").get());
    EXPECT_EQ(root->openSection("a/").get(), root->findChild("a").get());
    EXPECT_EQ(root->openSection("a///").get(), root->findChild("a").get());
    EXPECT_EQ(root->openSection("/x")->asString(), "empty-tag child");
    EXPECT_FALSE(root->openSection("a/c"));
    EXPECT_FALSE(root->openSection("z/b"));
}

TEST(DataSectionPathTest, CreatorBuildsOnlyTheLastTag)
{
    XMLSectionPtr root(new XMLSection(std::string("root")));
    DataSectionPtr c = root->openSection("a/b/c", true, &BinSectionCreator::instance());
    ASSERT_TRUE(c);
    EXPECT_TRUE(dynamic_cast<XMLSection*>(root->openSection("a").get()));
    EXPECT_TRUE(dynamic_cast<XMLSection*>(root->openSection("a/b").get()));
    // An XML parent makes its own kind of child whatever the creator says;
    // a binary parent hands the creator on.
    EXPECT_TRUE(dynamic_cast<XMLSection*>(c.get()));

    DataSectionPtr binary(new BinSection("bin", block("")));
    EXPECT_TRUE(dynamic_cast<BinSection*>(binary->openSection("p/q", true).get()));
}

TEST(DataSectionPathTest, OpenSectionsUsesOnlyTheFirstParent)
{
    XMLSectionPtr root = sample();
    std::vector<DataSectionPtr> found;
    root->openSections("a/b", found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->asString(), "ab");
    EXPECT_EQ(found[1]->asString(), "ab2");

    root->openSections("a", found);
    EXPECT_EQ(found.size(), 4u);
    root->openSections("a/", found);
    root->openSections("q/b", found);
    EXPECT_EQ(found.size(), 4u);
}

TEST(DataSectionPathTest, DeleteSection)
{
    XMLSectionPtr root = sample();
    EXPECT_FALSE(root->deleteSection("a//b")); // empty pieces find nothing
    EXPECT_FALSE(root->deleteSection("a/q"));
    EXPECT_TRUE(root->deleteSection("")); // the child with the empty tag
    EXPECT_FALSE(root->openSection("/x"));
    EXPECT_TRUE(root->deleteSection("a/b"));
    EXPECT_EQ(root->readString("a/b"), "ab2");
    EXPECT_TRUE(root->deleteSection("a"));
    EXPECT_EQ(root->readString("a/b"), "a2b");
}

TEST(DataSectionPathTest, SplitTagPath)
{
    XMLSectionPtr root = sample();
    std::string tag;
    EXPECT_EQ(root->splitTagPath("leaf", tag, false).get(), root.get());
    EXPECT_EQ(tag, "leaf");
    EXPECT_EQ(root->splitTagPath("a/b", tag, false).get(), root->findChild("a").get());
    EXPECT_EQ(tag, "b");
    EXPECT_FALSE(root->splitTagPath("n/m/o", tag, false));
    EXPECT_TRUE(root->splitTagPath("n/m/o", tag, true));
    EXPECT_TRUE(root->openSection("n/m"));
}

TEST(DataSectionReadTest, SingleValuesAndDefaults)
{
    XMLSectionPtr root = parse("<r><b>true</b><i>7</i><f>1.5</f><s>text</s><v>1 2 3</v><w>\xc3\xa9</w></r>");
    EXPECT_TRUE(root->readBool("b", false));
    EXPECT_EQ(root->readInt("i", 0), 7);
    EXPECT_EQ(root->readFloat("f", 0), 1.5f);
    EXPECT_EQ(root->readString("s", "d"), "text");
    EXPECT_EQ(root->readWideString("w", u"d"), u"\u00e9");
    EXPECT_EQ(root->readVector3("v", {}), Vector3(1, 2, 3));
    EXPECT_EQ(text(root->readBinary("s")), "<s>\ttext\t</s>\n");

    EXPECT_EQ(root->readInt("missing", 9), 9);
    EXPECT_EQ(root->readString("missing/deeper", "d"), "d");
    EXPECT_EQ(root->readWideString("missing", u"d"), u"d");
    EXPECT_EQ(root->readVector3("missing", {4, 5, 6}), Vector3(4, 5, 6));
    EXPECT_EQ(root->readBlob("missing", "d"), "d");
    EXPECT_FALSE(root->readBinary("missing"));
}

TEST(DataSectionReadTest, ListsAppendMatchingChildren)
{
    XMLSectionPtr root = parse("<r><list><item>1</item><other>9</other><item>2</item><item>3</item></list></r>");
    std::vector<std::string> strings{"kept"};
    root->readStrings("nolist/item", strings);
    EXPECT_EQ(strings, std::vector<std::string>{"kept"});
    root->readStrings("list/item", strings);
    EXPECT_EQ(strings, (std::vector<std::string>{"kept", "1", "2", "3"}));

    std::vector<int> ints;
    root->readInts("list/item", ints);
    EXPECT_EQ(ints, (std::vector<int>{1, 2, 3}));
    std::vector<float> floats;
    root->readFloats("list/other", floats);
    EXPECT_EQ(floats, std::vector<float>{9});

    XMLSectionPtr vectors = parse("<r><v>1 2</v><v>3 4</v><w>1 2 3 4</w><u>1 2 3</u><s>\xc3\xa9</s></r>");
    std::vector<Vector2> v2;
    vectors->readVector2s("v", v2);
    EXPECT_EQ(v2, (std::vector<Vector2>{{1, 2}, {3, 4}}));
    std::vector<Vector3> v3;
    vectors->readVector3s("u", v3);
    EXPECT_EQ(v3, std::vector<Vector3>{Vector3(1, 2, 3)});
    std::vector<Vector4> v4;
    vectors->readVector4s("w", v4);
    EXPECT_EQ(v4, std::vector<Vector4>{Vector4(1, 2, 3, 4)});
    std::vector<std::u16string> wide;
    vectors->readWideStrings("s", wide);
    EXPECT_EQ(wide, std::vector<std::u16string>{u"\u00e9"});
}

TEST(DataSectionWriteTest, WriteStringsAlwaysAppends)
{
    XMLSectionPtr root(new XMLSection(std::string("r")));
    const std::vector<std::string> values{"a", "b"};
    root->writeStrings("list/item", values);
    root->writeStrings("list/item", values);
    std::vector<std::string> back;
    root->readStrings("list/item", back);
    EXPECT_EQ(back, (std::vector<std::string>{"a", "b", "a", "b"}));

    root->writeWideStrings("wide", {u"\u00e9"});
    EXPECT_EQ(root->readString("wide"), "\xc3\xa9");
}

TEST(DataSectionWriteTest, WriteBinaryMakesABinarySectionWhereNeeded)
{
    DataSectionPtr root(new BinSection("root", block("")));
    EXPECT_TRUE(root->writeBinary("a/b", block("bytes")));
    EXPECT_EQ(text(root->readBinary("a/b")), "bytes");

    XMLSectionPtr xml(new XMLSection(std::string("r")));
    EXPECT_FALSE(xml->writeBinary("a", block("bytes"))); // XML sections take no bytes
}

TEST(DataSectionCopyTest, CopyReplacesAndCopyOnlyAppends)
{
    XMLSectionPtr source = parse("<s a=\"1\"><c>x</c><d><e>y</e></d>v</s>");
    ASSERT_TRUE(source);
    XMLSectionPtr target = parse("<t><old>1</old>tv</t>");
    target->copy(source);
    EXPECT_EQ(target->asString(), "v");
    EXPECT_FALSE(target->findChild("old"));
    EXPECT_EQ(target->readString("d/e"), "y");
    EXPECT_TRUE(target->openChild(0)->isAttribute());

    XMLSectionPtr appended = parse("<t><old>1</old>tv</t>");
    appended->copy(source, false);
    EXPECT_EQ(appended->asString(), "tv");
    EXPECT_EQ(appended->countChildren(), 4);
    EXPECT_EQ(appended->readString("old"), "1");
    EXPECT_EQ(appended->readString("d/e"), "y");
}

// A copy into the source itself or into a section below it copies the
// source as it stood before the copy began.
TEST(DataSectionCopyTest, CopiesIntoTheirOwnTreeEnd)
{
    XMLSectionPtr self = parse("<s a=\"1\"><b><c>2</c></b>v</s>");
    ASSERT_TRUE(self);
    self->copy(self);
    EXPECT_EQ(self->compare(parse("<s a=\"1\"><b><c>2</c></b>v</s>")), 0);
    EXPECT_TRUE(self->openChild(0)->isAttribute());

    XMLSectionPtr appended = parse("<s><a>1</a></s>");
    appended->copy(appended, false);
    EXPECT_EQ(appended->compare(parse("<s><a>1</a><a>1</a></s>")), 0);

    XMLSectionPtr outer = parse("<s><a>1</a><b><c>2</c></b></s>");
    DataSectionPtr inner = outer->openSection("b/c");
    inner->copy(outer);
    EXPECT_EQ(outer->compare(parse("<s><a>1</a><b><c><a>1</a><b><c>2</c></b></c></b></s>")), 0);

    DataSectionPtr appendedInner = outer->openSection("a");
    appendedInner->copy(outer, false);
    EXPECT_EQ(appendedInner->countChildren(), 2);
    EXPECT_EQ(appendedInner->readInt("b/c/b/c"), 2);
}

TEST(DataSectionCopyTest, BinaryToBinaryCopiesTheBytes)
{
    BinaryPtr bytes = block("payload");
    DataSectionPtr source(new BinSection("src", bytes));
    DataSectionPtr target(new BinSection("dst", block("")));
    target->copy(source);
    EXPECT_EQ(text(target->asBinary()), "payload");
    EXPECT_NE(target->asBinary().get(), bytes.get());

    DataSectionPtr holder(new BinSection("holder", block("")));
    holder->copy(source, false);
    EXPECT_EQ(text(holder->readBinary("src")), "payload");
}

TEST(DataSectionCompareTest, OrdersByNameValueCountAndChildren)
{
    XMLSectionPtr a = parse("<r><x>1</x><y>2</y></r>");
    EXPECT_EQ(a->compare(a), 0);
    EXPECT_EQ(a->compare(parse("<r><x>1</x><y>2</y></r>")), 0);
    EXPECT_LT(a->compare(parse("<r><x>1</x><y>3</y></r>")), 0);
    EXPECT_GT(a->compare(parse("<r><x>1</x><y>10</y></r>")), 0);
    EXPECT_EQ(a->compare(parse("<r><x>1</x><y>2</y><z/></r>")), -1);
    EXPECT_LT(a->compare(parse("<s><x>1</x><y>2</y></s>")), 0);
    EXPECT_LT(parse("<r/>")->compare(parse("<rr/>")), 0);
    EXPECT_EQ(a->compare(nullptr), 1);
}

TEST(DataSectionFactoryTest, CreateAppropriateSection)
{
    EXPECT_TRUE(dynamic_cast<XMLSection*>(
        DataSection::createAppropriateSection("t", block(" \r\n\t<a/>"), true, nullptr).get()));
    for (const char* bytes : {"", "   ", "binary<a/>", "\0<a/>"}) {
        DataSectionPtr section = DataSection::createAppropriateSection("t", block(bytes), true, nullptr);
        EXPECT_TRUE(dynamic_cast<BinSection*>(section.get())) << bytes;
    }
    EXPECT_FALSE(DataSection::createAppropriateSection("t", block("  <a>"), true, nullptr));

    ScopedCapture capture;
    BinaryPtr broken = block("  <a>");
    DataSectionPtr lenient = DataSection::createAppropriateSection("name", broken, false, nullptr);
    ASSERT_TRUE(dynamic_cast<BinSection*>(lenient.get()));
    EXPECT_EQ(lenient->asBinary().get(), broken.get());
    EXPECT_EQ(text(broken), "  <a>"); // the parse worked on a copy
    EXPECT_TRUE(loggedOnce(capture, "Invalid XML section 'name', treating as binary.", Logging::Level::Info));

    DataSectionPtr viaCreator =
        DataSection::createAppropriateSection("t", block("<a/>"), true, &BinSectionCreator::instance());
    EXPECT_TRUE(dynamic_cast<BinSection*>(viaCreator.get()));
}

TEST(DataSectionIteratorTest, NeverYieldsNull)
{
    // A kind whose second child cannot be opened.
    class Gappy : public BinSection {
    public:
        Gappy() : BinSection("gappy", nullptr)
        {
            newSection("first");
            newSection("second");
        }
        DataSectionPtr openChild(int index) override { return index == 1 ? nullptr : BinSection::openChild(index); }
        std::string childSectionName(int index) override { return index == 1 ? "second" : "first"; }
    };
    DataSectionPtr gappy(new Gappy);
    std::vector<std::string> names;
    for (DataSectionPtr child : *gappy) {
        ASSERT_TRUE(child);
        names.push_back(child->sectionName());
        EXPECT_EQ(child->sizeInBytes(), 0u);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
}

// A directory stand-in that records what it was asked to write.
class RecordingParent : public XMLSection {
public:
    RecordingParent() : XMLSection(std::string("dir")) {}
    bool saveChild(DataSectionPtr child, bool isBinary) override
    {
        saved.push_back(child->sectionName() + (isBinary ? " (binary)" : ""));
        return true;
    }
    std::vector<std::string> saved;
};

SmartPointer<RecordingParent> gDirectory;
DataSectionPtr gRoot;

DataSectionPtr openInTree(std::string_view path)
{
    if (path == "dir")
        return gDirectory;
    return gRoot->openSection(path);
}
DataSectionPtr treeRoot()
{
    return gRoot;
}

class DataSectionSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gDirectory = SmartPointer<RecordingParent>(new RecordingParent);
        gRoot = parse("<root><sub><deeper/></sub></root>");
        ResourceTree::install(openInTree, treeRoot);
    }
    void TearDown() override
    {
        ResourceTree::uninstall();
        gDirectory.reset();
        gRoot.reset();
    }
};

TEST_F(DataSectionSaveTest, SplitSaveAsFileName)
{
    DataSectionPtr parent;
    std::string tag;
    ASSERT_TRUE(DataSection::splitSaveAsFileName("sub/deeper/file.xml", parent, tag));
    EXPECT_EQ(parent.get(), gRoot->openSection("sub/deeper").get());
    EXPECT_EQ(tag, "file.xml");
    ASSERT_TRUE(DataSection::splitSaveAsFileName("top.xml", parent, tag));
    EXPECT_EQ(parent.get(), gRoot.get());
    EXPECT_EQ(tag, "top.xml");

    ScopedCapture capture;
    EXPECT_FALSE(DataSection::splitSaveAsFileName("nowhere/x.xml", parent, tag));
    EXPECT_EQ(tag, "top.xml"); // untouched on failure
    EXPECT_TRUE(
        loggedOnce(capture, "BinSection: Parent section for 'nowhere/x.xml' not found.", Logging::Level::Error));
}

TEST_F(DataSectionSaveTest, SaveAsRehomesAndAsksTheNewParent)
{
    XMLSectionPtr xml = parse("<old>v</old>");
    EXPECT_TRUE(xml->save("dir/name.xml"));
    EXPECT_EQ(xml->sectionName(), "name.xml");
    DataSectionPtr bin(new BinSection("old", block("b")));
    EXPECT_TRUE(bin->save("dir/file.bin"));
    EXPECT_EQ(bin->sectionName(), "file.bin");
    // Once re-homed, a plain save goes to the same parent.
    EXPECT_TRUE(xml->save());
    EXPECT_EQ(gDirectory->saved, (std::vector<std::string>{"name.xml", "file.bin (binary)", "name.xml"}));

    EXPECT_FALSE(xml->save("nowhere/again.xml"));
    EXPECT_EQ(xml->sectionName(), "name.xml");
}

TEST(DataSectionSaveWithoutTreeTest, NothingResolvesAndUnparentedSavesFail)
{
    DataSectionPtr parent;
    std::string tag;
    EXPECT_FALSE(DataSection::splitSaveAsFileName("top.xml", parent, tag));
    ScopedCapture capture;
    EXPECT_FALSE(DataSectionPtr(new BinSection("b", nullptr))->save());
    EXPECT_TRUE(loggedOnce(capture, "BinSection: Can't save a section without a parent.", Logging::Level::Error));
}

} // namespace
