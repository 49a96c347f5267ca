#pragma once

#include <string_view>
#include <vector>

namespace ZU::StringUtils {

// Appends every maximal run of characters not in `delimiters` to `out`, in
// order. Delimiters never belong to a piece and no empty piece is produced.
// The pieces view `text`'s characters.
void split(std::string_view text, std::string_view delimiters, std::vector<std::string_view>& out);

} // namespace ZU::StringUtils
