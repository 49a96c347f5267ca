#pragma once

// What the renderer needs of the graphics preferences: the scheme node a
// setting is built from, the lookup by label that warns about a missing
// setting, and the readers of the MSAA and texture-filtering options. The
// preferences fill the registry from their scheme; until they do it is
// empty.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "moo/graphics_setting.h"

namespace preferences {

struct SchemeItem {
    // The first child item of that name, or null.
    const SchemeItem* child(const std::string& childName) const;

    std::string name;
    std::any value;
    std::vector<std::shared_ptr<SchemeItem>> options;
    std::vector<std::shared_ptr<SchemeItem>> children;
};

// One "TEXTURE_FILTERING" option's "filtering" entry.
struct TextureFiltering {
    uint8_t mip = 0;
    uint8_t minMag = 0;
    uint32_t maxAnisotropy = 0;

    friend bool operator==(const TextureFiltering&, const TextureFiltering&) = default;
};

namespace factory::graphics::setting {
// The setting of that label; logs "The '%s' label not found in
// GraphicsSetting\n" at WARNING and answers null when there is none.
Moo::GraphicsSettingPtr get(const std::string& label);
} // namespace factory::graphics::setting

namespace graphics {
// Marks the "MSAA_MODE" options whose sample count (the option's value)
// `accepts` refuses as unsupported, except the active one; null (and the
// warning) when the setting is missing.
Moo::GraphicsSettingPtr readMsaaMode(const std::function<bool(uint32_t sampleCount)>& accepts);
// The sample count an "MSAA_MODE" option holds; 0 when it holds none.
uint32_t msaaSampleCount(const Moo::GraphicsSetting::Option& option);
// Reads "mip", "minMag" and "maxAnisotropy" under the option's "filtering"
// item; absent or non-numeric entries read as 0.
TextureFiltering readFiltering(const Moo::GraphicsSetting::Option& option);
} // namespace graphics

} // namespace preferences
