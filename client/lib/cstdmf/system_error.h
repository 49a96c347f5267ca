#pragma once

#include <cstddef>

namespace OVUtil {

// UTF-8 text of the last error formatted by formatSystemError, shared by all
// threads: read it right after the call.
inline constexpr std::size_t SystemErrorTextSize = 512;
extern char systemErrorText[SystemErrorTextSize];

// Fills systemErrorText with the system's description of the errno value
// `code`, ending with a line break. False, with the text left as it was,
// when the system has no description of the code.
bool formatSystemError(int code);

} // namespace OVUtil
