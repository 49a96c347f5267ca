#include "ovclient/graphics_presets.h"

#include <array>
#include <vector>

#include "cstdmf/log.h"
#include "moo/graphics_setting.h"
#include "resmgr/ov_resource.h"

namespace OV {
namespace {

constexpr std::array<const char*, 7> kPresetTexts = {"MAXIMUM", "VERYHIGH", "HIGH", "MEDIUM", "LOW", "MINIMUM", "USER"};

constexpr const char* kPresetsFile = "system/data/graphics_settings_presets.xml";

} // namespace

int32_t presetCodeFromText(const std::string& text)
{
    for (int32_t code = 0; code < kUserPreset; ++code) {
        if (text == kPresetTexts[static_cast<size_t>(code)]) {
            return code;
        }
    }
    return kUserPreset;
}

const char* presetText(int32_t code)
{
    return code >= 0 && code < kUserPreset ? kPresetTexts[static_cast<size_t>(code)] : kPresetTexts[kUserPreset];
}

bool setPreferredPreset(int32_t code, const PresetsOpener& open)
{
    if (code == kUserPreset) {
        return false;
    }
    const DataSectionPtr root = open ? open() : OVResource::openSection(kPresetsFile);
    if (!root) {
        return false;
    }
    std::vector<DataSectionPtr> presets;
    root->openSections("preset", presets);
    DataSectionPtr chosen;
    for (const DataSectionPtr& preset : presets) {
        if (presetCodeFromText(preset->asString()) == code) {
            chosen = preset;
            break;
        }
    }
    if (!chosen) {
        return false;
    }
    OV_LOGF(Logging::Level::Info, "DeviceApp", "Set preferred graphics preset = %s\n", presetText(code));
    const int count = chosen->countChildren();
    for (int i = 0; i < count; ++i) {
        const DataSectionPtr child = chosen->openChild(i);
        if (!child || child->isAttribute()) {
            continue;
        }
        // Unknown settings and options are skipped: a preset file may name
        // settings this build does not have.
        if (const Moo::GraphicsSettingPtr setting = Moo::GraphicsSetting::getFromLabel(child->sectionName())) {
            setting->selectOptionByLabel(child->asString(), true);
        }
    }
    Moo::GraphicsSetting::applyPendingOptions();
    return true;
}

} // namespace OV
