#include "entitydef/feature_extension_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cstdmf/tests/scoped_capture.h"
#include "script_harness.h"

namespace {

using Logging::testing::ScopedCapture;

// Writes the extension folders a test needs below the mounted tree and
// removes them afterwards.
class Extensions {
public:
    Extensions() { std::filesystem::create_directories(base()); }
    ~Extensions() { std::filesystem::remove_all(base()); }

    void add(const std::string& folder, const std::string& extensionXml) const
    {
        std::filesystem::create_directories(base() / folder);
        if (!extensionXml.empty()) {
            std::ofstream(base() / folder / "extension.xml") << extensionXml;
        }
    }

private:
    static std::filesystem::path base()
    {
        return std::filesystem::path(EntityDefTest::resourceRoot()) / "scripts/extensions";
    }
};

TEST(FeatureExtensionMap, RecordsExtensionsThatDeclareSomething)
{
    Extensions extensions;
    extensions.add("b_ships",
                   "<root><FeatureName> Ships </FeatureName><Components><Radar/><Sonar/></Components></root>");
    extensions.add("a_events", "<root><FeatureName> Events </FeatureName><Entities/></root>");
    extensions.add("c_nothing", "<root><FeatureName> Ships2 </FeatureName><Components/></root>");
    extensions.add("d_bare", "");
    std::ofstream(std::filesystem::path(EntityDefTest::resourceRoot()) / "scripts/extensions/readme.txt") << "x";

    ScopedCapture capture;
    OV::FeatureExtensionMap map;
    ASSERT_TRUE(map.parse());
    ASSERT_EQ(map.extensions().size(), 2u);
    const OV::FeatureExtension& ships = map.extensions().at("Ships");
    EXPECT_EQ(ships.folder, "scripts/extensions/b_ships");
    EXPECT_EQ(ships.extensionFile, "scripts/extensions/b_ships/extension.xml");
    EXPECT_EQ(ships.componentNames, (std::vector<std::string>{"Radar", "Sonar"}));
    EXPECT_EQ(map.extensions().begin()->first, "Events") << "ordered by feature name";
    EXPECT_EQ(capture
                  .matching("FeatureExtensionMap::parse: Found extension directory scripts/extensions/d_bare without "
                            "extension.xml. The directory is ignored.")
                  .size(),
              1u);
}

TEST(FeatureExtensionMap, TwoUnnamedExtensionsAreADoubleDefinition)
{
    Extensions extensions;
    extensions.add("e_one", "<root><Entities/></root>");
    extensions.add("f_two", "<root><ExternalComponents/></root>");
    ScopedCapture capture;
    OV::FeatureExtensionMap map;
    EXPECT_FALSE(map.parse());
    EXPECT_EQ(map.extensions().size(), 1u);
    EXPECT_EQ(capture
                  .matching("FeatureExtensionMap::parse: double definition of feature extension name  in "
                            "scripts/extensions/f_two/extension.xml.")
                  .size(),
              1u);
}

TEST(FeatureExtensionMap, NoExtensionsFolderIsNoExtensions)
{
    OV::FeatureExtensionMap map;
    EXPECT_TRUE(map.parse());
    EXPECT_TRUE(map.extensions().empty());
}

} // namespace
