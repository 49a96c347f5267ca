#pragma once

// The message ids the network interfaces reserve for exposed entity
// members, first and last both included. The entity definitions number
// methods and properties onto them; the interface tables of the connection
// reserve exactly these.

#include <utility>

namespace OV::MessageIdRanges {

// Client interface: entityMethod and entityProperty.
inline constexpr std::pair<int, int> kClientMethods{68, 161};
inline constexpr std::pair<int, int> kClientProperties{162, 254};
// BaseApp external interface: cellEntityMethod and baseEntityMethod.
inline constexpr std::pair<int, int> kCellMethods{16, 135};
inline constexpr std::pair<int, int> kBaseMethods{136, 254};

} // namespace OV::MessageIdRanges
