#include "ovclient/graphics_presets.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cstdmf/tests/scoped_capture.h"
#include "moo/graphics_setting.h"
#include "resmgr/xml_section.h"

namespace OV {
namespace {

using Moo::GraphicsSetting;
using Moo::GraphicsSettingPtr;

GraphicsSettingPtr addSetting(const std::string& label)
{
    GraphicsSettingPtr setting(new GraphicsSetting(nullptr, label, "", "", 0, false, false));
    for (const char* name : {"OFF", "LOW", "HIGH"}) {
        GraphicsSetting::Option option;
        option.label = name;
        setting->options().push_back(option);
    }
    GraphicsSetting::add(setting);
    return setting;
}

DataSectionPtr parse(const std::string& xml)
{
    std::istringstream stream(xml);
    return XMLSection::createFromStream("graphics_settings_presets.xml", stream);
}

class GraphicsPresets : public ::testing::Test {
protected:
    ~GraphicsPresets() override { GraphicsSetting::resetRegistry(nullptr); }

    GraphicsSettingPtr textures = addSetting("TEXTURE_QUALITY");
    GraphicsSettingPtr shadows = addSetting("SHADOW_QUALITY");
};

TEST(GraphicsPresetCodes, TextAndCodeConvertBothWays)
{
    const char* names[] = {"MAXIMUM", "VERYHIGH", "HIGH", "MEDIUM", "LOW", "MINIMUM"};
    for (int32_t code = 0; code < 6; ++code) {
        EXPECT_EQ(presetCodeFromText(names[code]), code);
        EXPECT_STREQ(presetText(code), names[code]);
    }
    for (const char* other : {"USER", "", "high", "ULTRA"}) {
        EXPECT_EQ(presetCodeFromText(other), kUserPreset) << other;
    }
    for (int32_t code : {6, 7, -1}) {
        EXPECT_STREQ(presetText(code), "USER");
    }
}

TEST_F(GraphicsPresets, TheFirstPresetOfTheCodeAppliesAndUnknownLabelsAreSkipped)
{
    const DataSectionPtr file = parse(
        "<root>"
        "<preset>ULTRA<TEXTURE_QUALITY>OFF</TEXTURE_QUALITY></preset>"
        "<preset>HIGH"
        "<NO_SUCH_SETTING>HIGH</NO_SUCH_SETTING>"
        "<TEXTURE_QUALITY>HIGH</TEXTURE_QUALITY>"
        "<SHADOW_QUALITY>NO_SUCH_OPTION</SHADOW_QUALITY>"
        "</preset>"
        "<preset>HIGH<SHADOW_QUALITY>LOW</SHADOW_QUALITY></preset>"
        "</root>");
    Logging::testing::ScopedCapture capture;
    EXPECT_TRUE(setPreferredPreset(2, [&] { return file; }));
    EXPECT_EQ(textures->activeOption(), 2);
    EXPECT_EQ(shadows->activeOption(), 0) << "the second HIGH preset must not apply";
    const auto lines = capture.matching("Set preferred graphics preset");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Set preferred graphics preset = HIGH\n");
    EXPECT_EQ(lines[0].level, Logging::Level::Info);
}

TEST_F(GraphicsPresets, NothingAppliesWithoutAPresetOfTheCode)
{
    int opened = 0;
    const DataSectionPtr file = parse(
        "<root><preset>ULTRA<TEXTURE_QUALITY>HIGH</TEXTURE_QUALITY></preset>"
        "<preset>LOW<TEXTURE_QUALITY>LOW</TEXTURE_QUALITY></preset></root>");
    const PresetsOpener open = [&] {
        ++opened;
        return file;
    };
    EXPECT_FALSE(setPreferredPreset(kUserPreset, open));
    EXPECT_EQ(opened, 0) << "the user's own combination never opens the file";
    EXPECT_FALSE(setPreferredPreset(0, open));
    EXPECT_FALSE(setPreferredPreset(3, [] { return DataSectionPtr(); }));
    EXPECT_EQ(textures->activeOption(), 0);
}

} // namespace
} // namespace OV
