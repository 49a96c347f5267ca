#include "resmgr/auto_config.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/temp_dir.h"
#include "resmgr/ov_resource.h"
#include "test_support.h"

namespace {

using namespace ResMgrTest;
using OVTest::TempDir;

class AutoConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        first_.write("resources.xml",
                     "<root><system><blackBmp>first.bmp</blackBmp></system>"
                     "<environment><chunkParticleStagger>x</chunkParticleStagger></environment></root>");
        second_.write("resources.xml",
                      "<root><system><blackBmp>second.bmp</blackBmp><notFoundBmp>nf.bmp</notFoundBmp></system></root>");
        OVResource::init(first_.path().string(), false);
        OVResource::instance()->fileSystemsManager->addFilesystem(second_.path().string());
    }
    void TearDown() override { OVResource::fini(); }

    TempDir first_;
    TempDir second_;
};

TEST_F(AutoConfigTest, TheFirstFileSystemsCopyWins)
{
    BasicAutoConfig<std::string> blackBmp("system/blackBmp");
    BasicAutoConfig<std::string> notFoundBmp("system/notFoundBmp");
    BasicAutoConfig<std::string> cursors("gui/cursorsDefinitions", "gui/mouse_cursors.xml");
    BasicAutoConfig<int> stagger("environment/chunkParticleStagger", 50);
    ASSERT_TRUE(AutoConfig::configureFromFile("resources.xml"));
    EXPECT_EQ(blackBmp.value(), "first.bmp");
    EXPECT_EQ(notFoundBmp.value(), "nf.bmp"); // only in the second copy
    EXPECT_EQ(cursors.value(), "gui/mouse_cursors.xml");
    EXPECT_EQ(stagger.value(), 0); // present, not a number

    // Values made after the filling keep their defaults.
    BasicAutoConfig<int> late("environment/chunkParticleStagger", 50);
    EXPECT_TRUE(AutoConfig::configureAll({}) == false);
    EXPECT_EQ(late.value(), 50);
}

TEST_F(AutoConfigTest, AbsentKeysAndFilesKeepTheDefaults)
{
    BasicAutoConfig<int> stagger("environment/chunkParticleStagger", 50);
    BasicAutoConfig<std::string> other("system/notThere", "kept");
    EXPECT_FALSE(AutoConfig::configureFromFile("missing.xml"));
    EXPECT_FALSE(AutoConfig::configureAll({})); // the registry stays
    EXPECT_EQ(stagger.value(), 50);

    EXPECT_TRUE(
        AutoConfig::configureAll({parse("<root><environment><chunkParticleStagger>7</chunkParticleStagger>"
                                        "</environment></root>")}));
    EXPECT_EQ(stagger.value(), 7);
    EXPECT_EQ(other.value(), "kept");
    // The registry is gone until a value registers again.
    EXPECT_TRUE(AutoConfig::configureAll({}));
}

TEST_F(AutoConfigTest, ABrokenCopyIsSkipped)
{
    second_.write("resources.xml", "<root><system>");
    BasicAutoConfig<std::string> blackBmp("system/blackBmp");
    EXPECT_TRUE(AutoConfig::configureFromFile("resources.xml"));
    EXPECT_EQ(blackBmp.value(), "first.bmp");
}

} // namespace
