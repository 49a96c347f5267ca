#include "moo/graphics_preferences.h"

#include "cstdmf/log.h"

namespace preferences {

namespace {

int64_t integerOf(const std::any& value)
{
    if (const auto* v = std::any_cast<int32_t>(&value)) {
        return *v;
    }
    if (const auto* v = std::any_cast<int64_t>(&value)) {
        return *v;
    }
    if (const auto* v = std::any_cast<uint32_t>(&value)) {
        return *v;
    }
    if (const auto* v = std::any_cast<uint64_t>(&value)) {
        return static_cast<int64_t>(*v);
    }
    return 0;
}

int64_t integerChild(const SchemeItem& item, const std::string& name)
{
    const SchemeItem* child = item.child(name);
    return child != nullptr ? integerOf(child->value) : 0;
}

} // namespace

const SchemeItem* SchemeItem::child(const std::string& childName) const
{
    for (const auto& item : children) {
        if (item && item->name == childName) {
            return item.get();
        }
    }
    return nullptr;
}

namespace factory::graphics::setting {

Moo::GraphicsSettingPtr get(const std::string& label)
{
    Moo::GraphicsSettingPtr found = Moo::GraphicsSetting::getFromLabel(label);
    if (!found) {
        OV_LOGF(Logging::Level::Warning, "Other", "The '%s' label not found in GraphicsSetting\n", label);
    }
    return found;
}

} // namespace factory::graphics::setting

namespace graphics {

uint32_t msaaSampleCount(const Moo::GraphicsSetting::Option& option)
{
    return static_cast<uint32_t>(integerOf(option.value));
}

Moo::GraphicsSettingPtr readMsaaMode(const std::function<bool(uint32_t sampleCount)>& accepts)
{
    Moo::GraphicsSettingPtr setting = factory::graphics::setting::get("MSAA_MODE");
    if (!setting) {
        return setting;
    }
    // Refused options stay in place, unsupported, so option indices held by
    // listeners and presets keep their meaning.
    auto& options = setting->options();
    for (int32_t i = 0; i < static_cast<int32_t>(options.size()); ++i) {
        options[i].isSupported = i == setting->activeOption() || accepts(msaaSampleCount(options[i]));
    }
    return setting;
}

TextureFiltering readFiltering(const Moo::GraphicsSetting::Option& option)
{
    TextureFiltering filtering;
    const SchemeItem* entry = option.schemeItem ? option.schemeItem->child("filtering") : nullptr;
    if (entry != nullptr) {
        filtering.mip = static_cast<uint8_t>(integerChild(*entry, "mip"));
        filtering.minMag = static_cast<uint8_t>(integerChild(*entry, "minMag"));
        filtering.maxAnisotropy = static_cast<uint32_t>(integerChild(*entry, "maxAnisotropy"));
    }
    return filtering;
}

} // namespace graphics

} // namespace preferences
