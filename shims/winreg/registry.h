#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace WinReg {

enum class Hive { LocalMachine, CurrentUser };

inline constexpr uint32_t kString = 1; // REG_SZ
inline constexpr uint32_t kDword = 4;  // REG_DWORD

struct Value {
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

struct Entry {
    std::u16string key;
    std::u16string name;
    Value value;
};

// Windows error numbers: ERROR_FILE_NOT_FOUND for a missing key or value.
bool keyExists(Hive hive, std::u16string_view key);
uint32_t queryValue(Hive hive, std::u16string_view key, std::u16string_view name, Value& out);
uint32_t setValue(Hive hive, std::u16string_view key, std::u16string_view name, const Value& value);

// A REG_SZ value of text with its terminating NUL.
Value stringValue(std::u16string_view text);

bool parseHive(const uint8_t* data, size_t size, std::vector<Entry>& entries);
std::vector<uint8_t> writeHive(const std::vector<Entry>& entries);

} // namespace WinReg
