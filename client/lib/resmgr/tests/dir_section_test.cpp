#include "resmgr/dir_section.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cstdmf/tests/temp_dir.h"
#include "resmgr/bin_section.h"
#include "resmgr/data_section_cache.h"
#include "resmgr/data_section_census.h"
#include "resmgr/win_file_system.h"
#include "test_support.h"

namespace {

using namespace ResMgrTest;
using OVTest::TempDir;

class DirSectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fileSystem_ = WinFileSystem::create(dir_.path().string(), false);
        root_ = DirSectionPtr(new DirSection("", fileSystem_.get()));
        DataSectionCache::instance()->setMaxBytes(102400);
    }
    void TearDown() override
    {
        root_ = nullptr;
        DataSectionCache::instance()->clear();
        if (DSCStuff* census = DSCStuff::existingInstance())
            census->clear();
    }

    TempDir dir_;
    WinFileSystemPtr fileSystem_;
    DirSectionPtr root_;
};

TEST_F(DirSectionTest, ChildrenAreTheDirectorysEntries)
{
    dir_.write("scripts/a.xml", "<a><v>1</v></a>");
    dir_.write("scripts/b.bin", "not xml");
    EXPECT_EQ(root_->sectionName(), "root");
    EXPECT_EQ(root_->sizeInBytes(), 1024u);
    ASSERT_EQ(root_->countChildren(), 1);
    EXPECT_EQ(root_->childSectionName(0), "scripts");
    EXPECT_EQ(root_->childSectionName(1), "");
    EXPECT_EQ(root_->openChild(1), nullptr);

    auto scripts = dynamic_cast<DirSection*>(root_->openChild(0).get());
    ASSERT_NE(scripts, nullptr);
    EXPECT_EQ(scripts->path(), "scripts");
    EXPECT_EQ(scripts->sectionName(), "scripts");
    EXPECT_EQ(root_->readInt("scripts/a.xml/v"), 1);
    EXPECT_NE(dynamic_cast<BinSection*>(root_->openSection("scripts/b.bin").get()), nullptr);
    EXPECT_EQ(root_->openSection("scripts/missing.xml"), nullptr);
    // Values of a directory are the defaults; it cannot be edited as a section.
    EXPECT_EQ(root_->asString("default"), "default");
    EXPECT_FALSE(root_->setString("x"));
    root_->delChild("scripts");
    root_->delChildren();
    EXPECT_EQ(root_->countChildren(), 1);
}

TEST_F(DirSectionTest, ChildPathsHaveOneSeparator)
{
    dir_.write("a/b/c.xml", "<c>deep</c>");
    DirSectionPtr withSlash(new DirSection("a/", fileSystem_.get()));
    EXPECT_EQ(dynamic_cast<DirSection*>(withSlash->findChild("b").get())->path(), "a/b");
    EXPECT_EQ(withSlash->readString("b/c.xml"), "deep");
    EXPECT_NE(DSCStuff::instance()->find("a/b/c.xml"), nullptr);
}

TEST_F(DirSectionTest, AFileIsReadOnceWhileItsSectionLives)
{
    dir_.write("cfg.xml", "<cfg>1</cfg>");
    DataSectionPtr first = root_->findChild("cfg.xml");
    ASSERT_TRUE(first);
    dir_.write("cfg.xml", "<cfg>2</cfg>");
    EXPECT_EQ(root_->findChild("cfg.xml").get(), first.get());

    // Out of the cache, alive in the census: still the same object.
    DataSectionCache::instance()->clear();
    EXPECT_EQ(root_->findChild("cfg.xml").get(), first.get());

    // Released and evicted: read again.
    first = nullptr;
    DataSectionCache::instance()->clear();
    EXPECT_EQ(root_->readInt("cfg.xml"), 2);
}

TEST_F(DirSectionTest, BrokenXmlGivesNothing)
{
    dir_.write("broken.xml", "  <a><b></a>");
    dir_.write("empty.xml", "");
    EXPECT_EQ(root_->findChild("broken.xml"), nullptr);
    EXPECT_EQ(root_->findChild("empty.xml"), nullptr);
}

TEST_F(DirSectionTest, NewSectionsAreListedAtOnce)
{
    dir_.write("existing.txt", "x");
    DataSectionPtr maps = root_->newSection("maps");
    ASSERT_TRUE(maps);
    EXPECT_EQ(maps->sectionName(), "maps");
    EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "maps"));

    DataSectionPtr file = root_->newSection("x.xml");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->sectionName(), "x.xml");
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "x.xml"));
    EXPECT_EQ(root_->countChildren(), 3);
    EXPECT_EQ(root_->childSectionName(2), "x.xml");
    EXPECT_EQ(root_->findChild("x.xml").get(), file.get()); // from the cache

    file->openSection("value", true)->setString("v");
    ASSERT_TRUE(file->save());
    EXPECT_EQ(dir_.read("x.xml"), "<x.xml>\n\t<value>\tv\t</value>\n</x.xml>\n");
}

TEST_F(DirSectionTest, SavingADirectoryRewritesEveryFileBelowIt)
{
    dir_.write("a.xml", "<a><v>1</v></a>");
    dir_.write("sub/b.xml", "<b/>");
    root_->openSection("a.xml")->openSection("v", true)->setInt(5);
    ScopedCapture capture;
    EXPECT_FALSE(root_->save("elsewhere"));
    EXPECT_TRUE(loggedOnce(capture, "DirSection: Saving to filename not supported.\n", Logging::Level::Info));

    ASSERT_TRUE(root_->save());
    // A file section's root element takes the file's name.
    EXPECT_EQ(dir_.read("a.xml"), "<a.xml>\n\t<v>\t5\t</v>\n</a.xml>\n");
    EXPECT_EQ(dir_.read("sub/b.xml"), "<b.xml />\n");
}

// A file whose tree its format cannot hold is not saved: the save fails
// with a message naming the section, and the file keeps what it had.
TEST_F(DirSectionTest, FilesTheirFormatCannotHoldAreNotSaved)
{
    dir_.write("data.bin", "old bytes");
    dir_.write("doc.xml", "<doc><v>1</v></doc>");
    DataSectionPtr binary = root_->openSection("data.bin");
    binary->newSection("kept")->setBinary(block("valid"));
    binary->newSection(std::string(5000, 'n'));
    DataSectionPtr document = root_->openSection("doc.xml");
    {
        SuspendXMLTagValidation quiet;
        document->newSection("my file")->setString("x");
    }
    ScopedCapture capture;
    EXPECT_FALSE(binary->save());
    EXPECT_FALSE(document->save());
    EXPECT_FALSE(root_->save());
    EXPECT_EQ(capture.matching("BinSection: Can't pack the child 'nnnn").size(), 2u);
    EXPECT_EQ(capture.matching("Can't write the section \"doc.xml/my file\"").size(), 1u);
    EXPECT_EQ(dir_.read("data.bin"), "old bytes");
    EXPECT_EQ(dir_.read("doc.xml"), "<doc><v>1</v></doc>");
}

TEST_F(DirSectionTest, AccessMonitorLogsEveryRead)
{
    dir_.write("seen.xml", "<s/>");
    ScopedCapture capture;
    DirSection::setAccessMonitor(true);
    root_->findChild("seen.xml");
    DirSection::setAccessMonitor(false);
    root_->findChild("other.xml");
    const auto records = capture.matching("AccessMonitor::");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, Logging::Level::Debug);
    EXPECT_EQ(records[0].category, "AccessMonitor");
    EXPECT_EQ(records[0].text, "AccessMonitor::(seen.xml)\n");
}

} // namespace
