#pragma once

// The package identity of this process. There is none on this machine unless
// a test gives one.

#include <cstdint>
#include <optional>
#include <string>

namespace AppModel {

inline constexpr uint32_t kSuccess = 0;
inline constexpr uint32_t kInsufficientBuffer = 122; // ERROR_INSUFFICIENT_BUFFER
inline constexpr uint32_t kNoPackage = 15700;        // APPMODEL_ERROR_NO_PACKAGE

// Writes the package's full name with its terminator into `name` (room for
// `*length` units); `*length` becomes the units needed, terminator included.
// kInsufficientBuffer when it does not fit, kNoPackage without a package.
uint32_t GetCurrentPackageFullName(uint32_t* length, char16_t* name);

namespace testing {
// Gives the process a package name (nullopt: none).
void setPackageName(std::optional<std::u16string> name);
// Makes the call answer `code` whatever the package (nullopt: the real answer).
void setResult(std::optional<uint32_t> code);
} // namespace testing

} // namespace AppModel
