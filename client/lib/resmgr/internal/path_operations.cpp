#include "resmgr/internal/path_operations.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "cstdmf/path_utils.h"
#include "resmgr/file_system.h"

namespace ResMgrInternal {

std::string currentDirectory()
{
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return OVUtil::formatDirectoryPath(buffer.data());
}

void makeDirectories(IFileSystem& fileSystem, std::string_view path)
{
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] == '/' || path[i] == '\\')
            fileSystem.makeDirectory(path.substr(0, i + 1));
    }
}

bool leavesItsRoot(std::string_view relativePath)
{
    int depth = 0;
    size_t start = 0;
    while (start <= relativePath.size()) {
        size_t end = relativePath.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = relativePath.size();
        const std::string_view component = relativePath.substr(start, end - start);
        if (component == "..") {
            if (--depth < 0)
                return true;
        } else if (!component.empty() && component != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return false;
}

bool liesWithin(std::string_view directory, std::string_view path)
{
    auto absolute = [](std::string_view text) {
        const std::string whole =
            IFileSystem::isAbsolutePath(text) ? std::string(text) : currentDirectory() + std::string(text);
        return OVUtil::normalisePath(whole);
    };
    const std::string root = absolute(directory);
    const std::string full = absolute(path);
    if (!full.starts_with(root))
        return false;
    return full.size() == root.size() || root.back() == '/' || full[root.size()] == '/';
}

} // namespace ResMgrInternal
