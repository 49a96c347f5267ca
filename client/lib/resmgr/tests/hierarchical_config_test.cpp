#include "resmgr/hierarchical_config.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/temp_dir.h"
#include "resmgr/ov_resource.h"
#include "test_support.h"

namespace {

using namespace ResMgrTest;
using OVTest::TempDir;

TEST(HierarchicalConfigTest, LaterRulesWinAndPatternsMatchWholePaths)
{
    HierarchicalConfig config(parse(R"(<root>
      <rule><pattern>.*\.dds</pattern><lod>1</lod><keep>yes</keep></rule>
      <rule><pattern>maps/.*</pattern><lod>2</lod></rule>
      <rule><pattern>sea\.dds</pattern><lod>3</lod></rule>
      <rule><pattern>([</pattern><lod>4</lod></rule>
      <rule><lod>5</lod></rule>
      <other><lod>6</lod></other>
    </root>)"));
    ScopedCapture capture;
    XMLSectionPtr answer = config.getConfiguration("maps/sea.dds");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->sectionName(), "");
    EXPECT_EQ(answer->readInt("lod"), 2); // "sea\.dds" matches only part of the path
    EXPECT_EQ(answer->readString("keep"), "yes");
    EXPECT_EQ(answer->countChildren(), 2);
    EXPECT_TRUE(loggedOnce(capture, "Found rule with missing pattern.\n", Logging::Level::Info));

    EXPECT_EQ(config.getConfiguration("sea.dds")->readInt("lod"), 3);
    EXPECT_EQ(config.getConfiguration("sea.png")->countChildren(), 0);
    EXPECT_EQ(HierarchicalConfig(nullptr).getConfiguration("x"), nullptr);
}

TEST(HierarchicalConfigTest, NameAndImportMeanNothingInTheRootsRules)
{
    HierarchicalConfig config(
        parse("<root><rule><name>n</name><import>m</import><pattern>.*</pattern><lod>1</lod></rule></root>"));
    XMLSectionPtr answer = config.getConfiguration("a");
    EXPECT_EQ(answer->countChildren(), 1);
    EXPECT_EQ(answer->readInt("lod"), 1);
}

// Rule files named "rules.xml" through the resource tree.
class HierarchicalFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        res_.write("rules.xml", R"(<root>
        <rule><name>base</name><lod>1</lod><mip>0</mip></rule>
        <rule><pattern>.*\.dds</pattern><import>base</import><top>yes</top></rule>
      </root>)");
        res_.write("maps/rules.xml", R"(<root>
        <rule><name>detail</name><mip>2</mip></rule>
        <rule><pattern>.*</pattern><import>base, detail</import><lod>7</lod></rule>
        <rule><lod>unnamed</lod></rule>
      </root>)");
        res_.write("maps/sea/x.dds", "x");
        res_.write("other/rules.xml", R"(<root><rule><pattern>.*</pattern><import>detail</import></rule></root>)");
        res_.write("other/y.dds", "y");
        res_.write("empty/rules.xml", "<root/>");
        res_.write("empty/z.dds", "z");
        OVResource::init(res_.path().string(), false);
    }
    void TearDown() override { OVResource::fini(); }

    TempDir res_;
};

TEST_F(HierarchicalFilesTest, RulesOfEachDirectoryApplyBelowIt)
{
    HierarchicalConfig config(parse("<root/>"));
    // Switched off, no file is read.
    EXPECT_EQ(config.getConfiguration("maps/sea/x.dds")->countChildren(), 0);

    config.setHierarchical(true, "rules.xml", "");
    ScopedCapture capture;
    XMLSectionPtr answer = config.getConfiguration("maps/sea/x.dds");
    // Root file: "base" imported by the .dds rule; maps file: its rule
    // imports "base" and " detail" (the space is part of the name).
    EXPECT_EQ(answer->readString("top"), "yes");
    EXPECT_EQ(answer->readInt("lod"), 7);
    EXPECT_EQ(answer->readInt("mip"), 0);
    EXPECT_TRUE(loggedOnce(capture, "Could not import rule  detail.\n", Logging::Level::Info));
    EXPECT_TRUE(loggedOnce(capture, "Rule found in root with no pattern or name.\n", Logging::Level::Info));

    // A name defined in maps/ is not seen by its sibling other/.
    XMLSectionPtr sibling = config.getConfiguration("other/y.dds");
    EXPECT_TRUE(loggedOnce(capture, "Could not import rule detail.\n", Logging::Level::Info));
    EXPECT_EQ(sibling->readInt("lod"), 1);

    // A level without rules and nothing below leaves no directory section.
    config.getConfiguration("empty/z.dds");
    int directories = 0;
    for (int i = 0; i < config.root()->countChildren(); ++i) {
        if (config.root()->openChild(i)->sectionName() == "directory")
            ++directories;
    }
    EXPECT_EQ(directories, 2); // maps and other
}

TEST_F(HierarchicalFilesTest, EachFileIsMergedOnce)
{
    HierarchicalConfig config(parse("<root/>"));
    config.setHierarchical(true, "rules.xml", "");
    EXPECT_EQ(config.getConfiguration("maps/sea/x.dds")->readInt("lod"), 7);
    // Changes after the merge are not read again.
    res_.write("maps/rules.xml", "<root><rule><pattern>.*</pattern><lod>8</lod></rule></root>");
    OVResource::purgeAll();
    EXPECT_EQ(config.getConfiguration("maps/sea/other.dds")->readInt("lod"), 7);
}

TEST_F(HierarchicalFilesTest, APrefixStartsTheFilesBelowIt)
{
    HierarchicalConfig config(parse("<root/>"));
    config.setHierarchical(true, "rules.xml", "maps/");
    XMLSectionPtr answer = config.getConfiguration("maps/sea/x.dds");
    EXPECT_EQ(answer->readInt("lod"), 7);
    EXPECT_FALSE(answer->openSection("top")); // the root file lies above the prefix
}

} // namespace
