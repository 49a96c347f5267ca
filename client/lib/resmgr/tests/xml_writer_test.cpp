#include <gtest/gtest.h>

#include <sstream>

#include "test_support.h"

namespace {

using namespace ResMgrTest;

XMLSectionPtr element(const char* name) { return XMLSectionPtr(new XMLSection(std::string(name))); }

TEST(XMLWriterTest, TreeWritesInTheExactFormat) {
  XMLSectionPtr root = element("root");
  root->writeStrings("name", {"Bob"});
  root->writeStrings("list/item", {"1", "2"});
  EXPECT_EQ(written(root),
            "<root>\n\t<name>\tBob\t</name>\n\t<list>\n\t\t<item>\t1\t</item>\n\t\t<item>\t2\t</item>\n\t</list>\n"
            "</root>\n");
}

TEST(XMLWriterTest, AttributeAndEmptyElement) {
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

TEST(XMLWriterTest, EscapesAndDropsCarriageReturnsAndReadsBack) {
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

TEST(XMLWriterTest, DuplicateAttributeIsWrittenAsAnElement) {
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

TEST(XMLWriterTest, AttributeSwitchOffWritesEveryChildAsAnElement) {
  XMLSectionPtr a = element("a");
  DataSectionPtr x = a->newSection("x");
  x->setString("1");
  x->setIsAttribute(true);
  writeXMLAttributes = false;
  const std::string text = written(a);
  writeXMLAttributes = true;
  EXPECT_EQ(text, "<a>\n\t<x>\t1\t</x>\n</a>\n");
}

TEST(XMLWriterTest, InvalidRootNameIsWrittenAsRootOnlyAtTheTop) {
  XMLSectionPtr file;
  {
    SuspendXMLTagValidation quiet;
    file = element("my file");
  }
  file->newSection("my file")->setString("v");
  EXPECT_EQ(written(file), "<root>\n\t<my file>\tv\t</my file>\n</root>\n");
}

TEST(XMLWriterTest, WriteToStreamIndentsFromTheGivenLevel) {
  XMLSectionPtr a = element("a");
  a->newSection("b")->setInt(3);
  std::ostringstream stream;
  EXPECT_TRUE(a->writeToStream(stream, 1));
  EXPECT_EQ(stream.str(), "\t<a>\n\t\t<b>\t3\t</b>\n\t</a>\n");
}

TEST(XMLWriterTest, ParsedFileWritesBackIntoTheSameTree) {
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

}  // namespace
