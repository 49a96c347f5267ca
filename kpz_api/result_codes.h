#pragma once

#include <cstdint>
#include <string>

#include "kpz_api/kpz_api.h"

namespace KPZ {

// E_UNEXPECTED, the answer when a description cannot be built.
inline constexpr KPZResult kUnexpected = static_cast<KPZResult>(0x8000FFFF);

// The library's own text of a code, or nullptr for a code it has none of.
const char16_t* resultText(KPZResult code);

// The description of any code: the library's text, else the system's
// (trimmed), cut to 1023 units.
std::u16string describeResult(KPZResult code);

} // namespace KPZ
