#include "zuCore/path_utils.h"

#include "zuCore/string_utils.h"

#include <vector>

namespace ZU::PathUtils {

std::string normalisePath(std::string_view path, UnresolvedParent unresolved)
{
    std::vector<std::string_view> pieces;
    StringUtils::split(path, "/\\", pieces);

    std::vector<std::string_view> kept;
    kept.reserve(pieces.size());
    for (std::string_view piece : pieces) {
        if (piece == ".")
            continue;
        if (piece == "..") {
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
                continue;
            }
            if (unresolved == UnresolvedParent::Drop)
                continue;
        }
        kept.push_back(piece);
    }

    std::string result;
    for (std::string_view piece : kept) {
        if (!result.empty())
            result += '/';
        result += piece;
    }

    if (result.empty())
        return ".";
    if (result.size() == 2 && result[1] == ':')
        return result + '/';
    if (path.front() == '/' || path.front() == '\\')
        result.insert(result.begin(), '/');
    return result;
}

} // namespace ZU::PathUtils
