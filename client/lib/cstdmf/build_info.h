#pragma once

// The program's version block, fixed at build time.

#include <string_view>

namespace BuildInfo {

std::string_view productName();
std::string_view companyName();
std::string_view productVersion();
std::string_view fileVersion();
// When this library was compiled, as "10:29:38 Nov 26 2024".
std::string_view buildTimeStamp();

} // namespace BuildInfo
