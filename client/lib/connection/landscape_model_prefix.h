#pragma once

#include <string>

namespace OV {

// "system/landscapeModelPrefix" of the engine configuration (empty by
// default): the prefix the space content puts before landscape model names.
const std::string& landscapeModelPrefix();

} // namespace OV
