#include "cstdmf/path_utils.h"

#include "zuCore/path_utils.h"

#include <algorithm>

namespace OVUtil {

std::string formatDirectoryPath(std::string_view path)
{
    std::string result(path);
    if (result.empty())
        return result;
    std::replace(result.begin(), result.end(), '\\', '/');
    if (result.back() != '/')
        result += '/';
    return result;
}

std::string getDirectoryPath(std::string_view path)
{
    if (!path.empty() && path.back() == '/')
        return formatDirectoryPath(path);
    const std::size_t lastSeparator = path.find_last_of("/\\");
    if (lastSeparator == std::string_view::npos)
        return {};
    // Keeping the separator itself lets a file at the root give "/".
    return formatDirectoryPath(path.substr(0, lastSeparator + 1));
}

std::string normalisePath(std::string_view path)
{
    return ZU::PathUtils::normalisePath(path, ZU::PathUtils::UnresolvedParent::Drop);
}

} // namespace OVUtil
