#pragma once

#include <string>

namespace platform {

// The application type of this installation: the launch parameter "apptype"
// unless it is "unknown" (or absent), else the entry "app_type" of
// "app_type.xml" beside the executable, else "full".
std::string getCurrentAppType();

} // namespace platform
