#include "cstdmf/numbered_file_rotation.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace OVUtil {
namespace {

struct NameParts {
    std::string directory; // with its trailing '/', empty for the working directory
    std::string base;
    std::string extension;
};

NameParts splitName(const std::string& path)
{
    NameParts parts;
    const size_t slash = path.rfind('/');
    std::string name = path;
    if (slash != std::string::npos) {
        parts.directory = path.substr(0, slash + 1);
        name = path.substr(slash + 1);
    }
    // A dot in the directory part is no extension.
    const size_t dot = name.rfind('.');
    parts.base = name.substr(0, dot);
    if (dot != std::string::npos)
        parts.extension = name.substr(dot + 1);
    return parts;
}

std::string copyName(const NameParts& parts, size_t number)
{
    return fmt::format("{}{}_{}.{}", parts.directory, parts.base, number, parts.extension);
}

bool exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

} // namespace

void numberedFileName(std::string_view path, size_t copies)
{
    std::string original(path);
    std::replace(original.begin(), original.end(), '\\', '/');
    if (copies == 0) {
        ::unlink(original.c_str());
        return;
    }
    const NameParts parts = splitName(original);
    const std::string oldest = copyName(parts, copies);
    if (exists(oldest))
        ::unlink(oldest.c_str());
    for (size_t k = copies - 1; k >= 1; --k) {
        const std::string from = copyName(parts, k);
        if (exists(from))
            ::rename(from.c_str(), copyName(parts, k + 1).c_str());
    }
    ::rename(original.c_str(), copyName(parts, 1).c_str());
}

} // namespace OVUtil
