#pragma once

#include <cstddef>
#include <ctime>

namespace OV::internal {

// "Www Mmm dd hh:mm:ss yyyy\n" and the terminator, as ctime writes it.
inline constexpr size_t ctimeTextSize = 26;

// Writes `seconds` (already shifted to local time) the way ctime does, by
// arithmetic alone: no time-zone lock, no allocation. Years outside 0..9999
// print as "????".
void formatCtime(std::time_t seconds, char (&text)[ctimeTextSize]);

} // namespace OV::internal
