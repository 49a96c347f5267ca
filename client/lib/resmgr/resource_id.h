#pragma once

#include <cstdint>
#include <string_view>

// The 64-bit id of a resource path: CityHash64 (version 1.1) of the path's
// text. Pack indexes and the prototype database key their records by it.
using ResourceID = uint64_t;

namespace ResourceIds {

// CityHash64 of the bytes exactly as given.
ResourceID cityHash64(std::string_view text);

// The id of a path: the hash of its normalised text (separators '/', "."
// and resolved ".." dropped, the empty path as "."), with no case folding.
ResourceID ofPath(std::string_view path);

} // namespace ResourceIds
