#include "resmgr/internal/known_folders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace KnownFolders {
namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A variable's value when it is an absolute path, else home + fallback.
std::string xdgDirectory(const char* variable, const char* fallback)
{
    const std::string value = environment(variable);
    if (!value.empty() && value.front() == '/')
        return value;
    const std::string home = environment("HOME");
    return home.empty() ? std::string() : home + "/" + fallback;
}

std::string userDir(std::string_view key, const char* fallback)
{
    const std::string home = environment("HOME");
    const std::string config = xdgDirectory("XDG_CONFIG_HOME", ".config");
    if (!config.empty()) {
        std::ifstream file(config + "/user-dirs.dirs");
        if (file) {
            std::stringstream content;
            content << file.rdbuf();
            const std::string found = userDirFromFile(content.str(), key, home);
            if (!found.empty() && found.front() == '/')
                return found;
        }
    }
    return home.empty() ? std::string() : home + "/" + fallback;
}

} // namespace

uint32_t locate(int folderId, std::string& path)
{
    switch (folderId) {
    case kRoamingAppData:
        path = xdgDirectory("XDG_CONFIG_HOME", ".config");
        break;
    case kLocalAppData:
        path = xdgDirectory("XDG_DATA_HOME", ".local/share");
        break;
    case kDocuments:
        path = userDir("XDG_DOCUMENTS_DIR", "Documents");
        break;
    case kPictures:
        path = userDir("XDG_PICTURES_DIR", "Pictures");
        break;
    default:
        return kInvalidArgument;
    }
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty())
        return kPathNotFound;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (!std::filesystem::is_directory(path, error))
        return kAccessDenied;
    return 0;
}

std::string userDirFromFile(std::string_view content, std::string_view key, std::string_view home)
{
    // Lines of the form KEY="$HOME/Folder" or KEY="/absolute/folder".
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        end = end == std::string_view::npos ? content.size() : end;
        std::string_view line = content.substr(start, end - start);
        start = end + 1;
        if (line.substr(0, key.size()) != key || line.substr(key.size(), 2) != "=\"" || line.back() != '"')
            continue;
        std::string_view value = line.substr(key.size() + 2, line.size() - key.size() - 3);
        if (value.substr(0, 5) == "$HOME")
            return std::string(home) + std::string(value.substr(5));
        return std::string(value);
    }
    return {};
}

} // namespace KnownFolders
