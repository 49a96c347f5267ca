#include <gtest/gtest.h>

#include <sstream>

#include "test_support.h"

namespace {

using namespace ResMgrTest;

TEST(XMLReaderTest, ValuesTable)
{
    const struct {
        const char* xml;
        const char* value;
    } cases[] = {
        {"<a>  x  </a>", "x"},
        {"<a>&lt;b&gt; &amp; &#65;&#x42;</a>", "<b> & AB"},
        {"<a><![CDATA[<b>&amp;]]></a>", "<b>&amp;"},
        {"<a><![CDATA[x]]]></a>", "x]"},
        {"<a><![CDATA[ \n ]]></a>", " \n "},
        {"<a>x</a>", "x"},
        {"\n\t <a>\r\nline one\nline two\t</a>", "line one\nline two"},
        {"<?xml version=\"1.0\"?><!-- c --><a>v<!-- inside --></a>", "v"},
        {"<a>caf\xc3\xa9</a>", "caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        XMLSectionPtr root = parse(c.xml);
        ASSERT_TRUE(root) << c.xml;
        EXPECT_EQ(root->asString(), c.value) << c.xml;
        EXPECT_EQ(root->sectionName(), "a");
    }
}

TEST(XMLReaderTest, ErrorsTable)
{
    const struct {
        const char* xml;
        const char* message;
    } cases[] = {
        {"", "XMLSection::createFromStream: Unterminated tag NULL"},
        {" \r\n\t", "XMLSection::createFromStream: Unterminated tag NULL"},
        {"<a>", "XMLSection::createFromStream: Unterminated tag a"},
        {"<a>text", "XMLSection::createFromStream: Unterminated tag a"},
        {"\xef\xbb\xbf<a/>", "XMLSection::createFromStream: File must start with a tag"},
        {"<a>x<b/>y</a>",
         "XMLSection::createFromStream: Trying to set the value twice\nTag = \"a\"\nOld value = \"x\"\nNew value = "
         "\"y\""},
        {"<a><![CDATA[x]]>y</a>", "XMLSection::createFromStream: Trying to set the value twice"},
        {"<a>y<![CDATA[x]]></a>", "XMLSection::processBang: Trying to set the value twice"},
        {"<a", "XMLSection::createFromStream: Unclosed tag"},
        {"</a>", "XMLSection::createFromStream: Cannot have an end tag at start of file"},
        {"<a></b>", "XMLSection::createFromStream: Tags do not match\n\tStart tag = \"a\"\n\tEnd tag   = \"b\""},
        {"<a></ a>", "Tags do not match"},
        {"<a><!- x --></a>", "XMLSection::createFromStream: Bad Comment: Expecting \"--\" following \"<!\""},
        {"<a><!-- x </a>", "XMLSection::processBang: Comment not closed."},
        {"<a><![CDAT[x]]></a>", "XMLSection::createFromStream: Bad CDATA: Expecting \"CDATA[ following \"<[\""},
        {"<a><![CDATA[x]]</a>", "XMLSection::processBang: CDATA section not closed."},
        {"<![CDATA[x]]><a/>", "XMLSection::processBang: CDATA outside section."},
        {"<?xml", "XMLSection::processQuestionMark: \"<?\" section not closed."},
        {"<!DOCTYPE a><a/>", "XMLSection::createFromStream: File must start with a tag"},
    };
    for (const auto& c : cases) {
        ScopedCapture capture;
        EXPECT_FALSE(parse(c.xml)) << c.xml;
        EXPECT_TRUE(loggedOnce(capture, c.message, Logging::Level::Error)) << c.xml;
    }
}

TEST(XMLReaderTest, TrailingCommentOrInstructionStopsTheParse)
{
    for (const char* xml : {"<!-- c -->", "<?pi?>", "<a><!-- c -->", "<a><?pi?>"}) {
        EXPECT_FALSE(parse(xml)) << xml;
    }
    EXPECT_TRUE(
        parse("<?"
              "?><a/>"));
}

TEST(XMLReaderTest, ChildrenAndEndTagForms)
{
    XMLSectionPtr root = parse("<root><a/><b /><c></c ><a>2</a></root>");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->countChildren(), 4);
    EXPECT_EQ(root->childSectionName(0), "a");
    EXPECT_EQ(root->childSectionName(1), "b");
    EXPECT_EQ(root->childSectionName(2), "c");
    EXPECT_EQ(root->findChild("a")->asString(), "");
    EXPECT_EQ(root->openChild(3)->asString(), "2");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(root->openChild(i)->countChildren(), 0);

    EXPECT_EQ(parse("<a/>")->countChildren(), 0);
    EXPECT_EQ(parse("<a />")->countChildren(), 0);
}

TEST(XMLReaderTest, TextAfterTheRootIsNeverRead)
{
    EXPECT_TRUE(parse("<a/>garbage<"));
}

TEST(XMLReaderTest, AttributesComeFirstAsAttributeChildren)
{
    XMLSectionPtr root = parse("<a x=\"1\" y = ' two '><b/></a>");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->countChildren(), 3);
    DataSectionPtr x = root->openChild(0);
    DataSectionPtr y = root->openChild(1);
    EXPECT_EQ(x->sectionName(), "x");
    EXPECT_TRUE(x->isAttribute());
    EXPECT_EQ(x->asString(), "1");
    EXPECT_EQ(y->sectionName(), "y");
    EXPECT_TRUE(y->isAttribute());
    EXPECT_EQ(y->asString(), " two ");
    EXPECT_FALSE(root->openChild(2)->isAttribute());

    XMLSectionPtr selfClosing = parse("<a x=\"&lt;1&gt;\"/>");
    ASSERT_TRUE(selfClosing);
    ASSERT_EQ(selfClosing->countChildren(), 1);
    EXPECT_EQ(selfClosing->readString("x"), "<1>");
    EXPECT_TRUE(selfClosing->openChild(0)->isAttribute());
}

TEST(XMLReaderTest, AttributeErrorsDropOnlyTheRestOfThatTag)
{
    const struct {
        const char* xml;
        const char* message;
        int attributes;
    } cases[] = {
        {"<a x=1><b/></a>", "XMLSection::createFromStream: Missing quotes for attribute x on tag a", 0},
        {"<a y=\"0\" x z=\"1\"><b/></a>",
         "XMLSection::createFromStream: Attributes must have an equals sign please see tag a", 1},
        {"<a x=\"1>\"><b/></a>", "XMLSection::createFromStream: Unable to find end of attribute x on tag a", 0},
    };
    for (const auto& c : cases) {
        ScopedCapture capture;
        XMLSectionPtr root = parse(c.xml);
        ASSERT_TRUE(root) << c.xml;
        EXPECT_TRUE(loggedOnce(capture, c.message, Logging::Level::Error)) << c.xml;
        int attributes = 0;
        for (auto child : *root)
            attributes += child->isAttribute() ? 1 : 0;
        EXPECT_EQ(attributes, c.attributes) << c.xml;
        EXPECT_TRUE(root->findChild("b")) << c.xml;
    }
}

TEST(XMLReaderTest, NestedCommentsAreOneCommentAndReportedOnce)
{
    ScopedCapture capture;
    XMLSectionPtr root = parse("<a><!-- x <!-- y --> z <!-- w --> --><b/></a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->countChildren(), 1);
    EXPECT_TRUE(loggedOnce(capture, "XMLSection a contains nested comments", Logging::Level::Info));
}

TEST(XMLReaderTest, InvalidTagNamesAreReportedButKept)
{
    ScopedCapture capture;
    XMLSectionPtr root = parse("<root><3d/></root>");
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->findChild("3d"));
    EXPECT_TRUE(loggedOnce(capture, "3d is not a valid XML tag", Logging::Level::Info));
}

TEST(XMLReaderTest, CreateFromBinaryRenamesTheRoot)
{
    EXPECT_EQ(parse("<root/>", "file.xml")->sectionName(), "file.xml");
    EXPECT_EQ(parse("<x/>", "")->sectionName(), "x");
}

TEST(XMLReaderTest, NodesKeepTheParsedBufferAlive)
{
    BinaryPtr text = block("<a><b>value</b></a>");
    XMLSectionPtr root = XMLSection::createFromBinary("", text);
    ASSERT_TRUE(root);
    EXPECT_GT(text->refCount(), 1);
    text.reset();
    DataSectionPtr b = root->findChild("b");
    root.reset();
    EXPECT_EQ(b->asString(), "value");
    EXPECT_EQ(b->sectionName(), "b");
    EXPECT_EQ(b->sizeInBytes(), 1024u);
}

TEST(XMLReaderTest, CreateFromStreamReadsToTheEnd)
{
    std::istringstream stream("junk<a>1</a>");
    stream.seekg(4);
    XMLSectionPtr root = XMLSection::createFromStream("", stream);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->asInt(0), 1);
}

TEST(XMLReaderTest, EveryTruncatedPrefixFailsCleanly)
{
    const std::string document =
        "<?xml version=\"1.0\"?>\n<!-- head <!-- nested --> -->\n<root a=\"1\" b='&lt;'>\n"
        "\t<item x=\"y\"/>\n\t<v>&amp;&#65;</v>\n\t<c><![CDATA[raw]]></c>\n</root>\n";
    ASSERT_TRUE(parse(document));
    // Every prefix ends before the root's end tag does, so none parses; the
    // sanitizers watch that none reads past its end.
    const size_t rootEnd = document.find("</root>") + 7;
    for (size_t length = 0; length < rootEnd; ++length) {
        EXPECT_FALSE(parse(document.substr(0, length))) << length;
    }
}

} // namespace
