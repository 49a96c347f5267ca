#include <gtest/gtest.h>

#include <sstream>

#include "test_support.h"

namespace {

using namespace ResMgrTest;

XMLSectionPtr element(const char* name)
{
    return XMLSectionPtr(new XMLSection(std::string(name)));
}

TEST(XMLWriterTest, TreeWritesInTheExactFormat)
{
    XMLSectionPtr root = element("root");
    root->writeStrings("name", {"Bob"});
    root->writeStrings("list/item", {"1", "2"});
    EXPECT_EQ(written(root),
              "<root>\n\t<name>\tBob\t</name>\n\t<list>\n\t\t<item>\t1\t</item>\n\t\t<item>\t2\t</item>\n\t</list>\n"
              "</root>\n");
}

TEST(XMLWriterTest, AttributeAndEmptyElement)
{
    XMLSectionPtr a = element("a");
    a->setString("v");
    DataSectionPtr x = a->newSection("x");
    x->setString("1");
    ASSERT_TRUE(x->setIsAttribute(true));
    EXPECT_EQ(written(a), "<a\n\t\tx=\"1\">\tv\n</a>\n");

    EXPECT_EQ(written(element("e")), "<e />\n");

    XMLSectionPtr onlyAttributes = element("b");
    DataSectionPtr y = onlyAttributes->newSection("y");
    y->setString("2");
    y->setIsAttribute(true);
    EXPECT_EQ(written(onlyAttributes), "<b\n\t\ty=\"2\" />\n");
}

TEST(XMLWriterTest, EscapesAndDropsCarriageReturnsAndReadsBack)
{
    XMLSectionPtr a = element("a");
    a->setString("x&y<z\r\n\xe9");
    const std::string text = written(a);
    EXPECT_EQ(text, "<a>\tx&amp;y&lt;z\n&#233;\t</a>\n");
    XMLSectionPtr back = parse(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->asString(), "x&y<z\n\xe9");

    a->setNoXMLEscape(true);
    EXPECT_EQ(written(a), "<a>\tx&y<z\r\n\xe9\t</a>\n");
}

TEST(XMLWriterTest, DuplicateAttributeIsWrittenAsAnElement)
{
    XMLSectionPtr a = element("a");
    for (const char* value : {"1", "2"}) {
        DataSectionPtr x = a->newSection("x");
        x->setString(value);
        x->setIsAttribute(true);
    }
    ScopedCapture capture;
    EXPECT_EQ(written(a), "<a\n\t\tx=\"1\">\n\t<x>\t2\t</x>\n</a>\n");
    EXPECT_TRUE(loggedOnce(capture,
                           "XMLSection::writeToStream: The attribute \"x\" can not be saved as an attribute because an "
                           "attribute already exists with its name.",
                           Logging::Level::Error));
    EXPECT_FALSE(a->openChild(1)->isAttribute());
}

TEST(XMLWriterTest, AttributeSwitchOffWritesEveryChildAsAnElement)
{
    XMLSectionPtr a = element("a");
    DataSectionPtr x = a->newSection("x");
    x->setString("1");
    x->setIsAttribute(true);
    writeXMLAttributes = false;
    const std::string text = written(a);
    writeXMLAttributes = true;
    EXPECT_EQ(text, "<a>\n\t<x>\t1\t</x>\n</a>\n");
}

TEST(XMLWriterTest, InvalidRootNameIsWrittenAsRoot)
{
    XMLSectionPtr file;
    {
        SuspendXMLTagValidation quiet;
        file = element("my file");
    }
    file->newSection("ok")->setString("v");
    EXPECT_EQ(written(file), "<root>\n\t<ok>\tv\t</ok>\n</root>\n");
    // Without the tag rule, a name the reader would cut is still not written.
    SuspendXMLTagValidation quiet;
    EXPECT_EQ(written(file), "<root>\n\t<ok>\tv\t</ok>\n</root>\n");
}

// Below the top, a name the reader would cut, a NUL in a value, or a
// duplicate attribute that cannot become an element refuses the whole
// write, naming the section; a stream receives nothing.
TEST(XMLWriterTest, TreesThatWouldNotReadBackAreRefused)
{
    auto withChild = [](std::string name, bool isAttribute, std::string value = "v") {
        XMLSectionPtr root = element("root");
        SuspendXMLTagValidation quiet;
        DataSectionPtr child = root->newSection("list")->newSection(std::move(name));
        child->setString(value);
        child->setIsAttribute(isAttribute);
        return root;
    };
    struct Case {
        XMLSectionPtr tree;
        std::string message;
    } cases[] = {
        {withChild("my file", false), "\"root/list/my file\": its name can't be read back as an element"},
        {withChild("", false), "\"root/list/\": its name can't be read back as an element"},
        {withChild("a/b", false), "\"root/list/a/b\": its name can't be read back as an element"},
        {withChild("a>b", false), "its name can't be read back as an element"},
        {withChild("!x", false), "its name can't be read back as an element"},
        {withChild("?x", false), "its name can't be read back as an element"},
        {withChild(std::string("a\0b", 3), false), "its name can't be read back as an element"},
        {withChild("a=b", true), "\"root/list/a=b\": its name can't be read back as an attribute"},
        {withChild("a b", true), "its name can't be read back as an attribute"},
        {withChild("", true), "its name can't be read back as an attribute"},
        {withChild("x", false, std::string("a\0b", 3)), "\"root/list/x\": its value holds a NUL byte"},
        {withChild("x", true, std::string("a\0b", 3)), "\"root/list/x\": its value holds a NUL byte"},
        {parse("<a b/c=\"1\" b/c=\"2\"/>"), "\"a/b/c\": its name can't be read back as an element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ASSERT_TRUE(c.tree);
        ScopedCapture capture;
        EXPECT_EQ(c.tree->asBinary(), nullptr);
        std::ostringstream stream;
        EXPECT_FALSE(c.tree->writeToStream(stream));
        EXPECT_EQ(stream.str(), "");
        EXPECT_EQ(capture.matching("XMLSection::writeToStream: Can't write the section \"").size(), 2u);
        EXPECT_EQ(capture.matching(c.message + ".\n").size(), 2u);
    }
}

// Whatever is written reads back as the same tree.
TEST(XMLWriterTest, WrittenTextReadsBackAsTheSameTree)
{
    const char* texts[] = {
        "<a><![CDATA[ \t x \n]]></a>", "<a><![CDATA[\n]]></a>",
        "<a><![CDATA[ ]]><b/></a>",    "<a b/c=\"1\" d='  2 '><e\"f>x</e\"f><g.h/></a>",
        "<a>&#32;&lt;v&gt;&#9;</a>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        XMLSectionPtr tree = parse(text);
        ASSERT_TRUE(tree);
        XMLSectionPtr again = parse(written(tree));
        ASSERT_TRUE(again);
        EXPECT_EQ(tree->compare(again), 0) << written(tree);
    }
    XMLSectionPtr spaced = element("a");
    spaced->setString("\r\n lead and trail \t");
    EXPECT_EQ(written(spaced), "<a>\t&#10;&#32;lead and trail&#32;&#9;\t</a>\n");
    EXPECT_EQ(parse(written(spaced))->asString(), "\n lead and trail \t");
}

TEST(XMLWriterTest, WriteToStreamIndentsFromTheGivenLevel)
{
    XMLSectionPtr a = element("a");
    a->newSection("b")->setInt(3);
    std::ostringstream stream;
    EXPECT_TRUE(a->writeToStream(stream, 1));
    EXPECT_EQ(stream.str(), "\t<a>\n\t\t<b>\t3\t</b>\n\t</a>\n");
}

TEST(XMLWriterTest, ParsedFileWritesBackIntoTheSameTree)
{
    const char* xml =
        "<root a=\"1\">\n<!-- c -->\n<list><item>1</item><item>two words</item></list><empty/>"
        "<v>&lt;&amp;&gt;</v></root>";
    XMLSectionPtr root = parse(xml);
    ASSERT_TRUE(root);
    XMLSectionPtr again = parse(written(root));
    ASSERT_TRUE(again);
    EXPECT_EQ(root->compare(again), 0);
    EXPECT_TRUE(again->openChild(0)->isAttribute());
}

} // namespace
