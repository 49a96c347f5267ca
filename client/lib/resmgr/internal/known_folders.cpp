#include "resmgr/internal/known_folders.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cstdmf/path_utils.h"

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
    if (!value.empty() && value.front() == '/') {
        return OVUtil::formatDirectoryPath(value);
    }
    const std::string home = environment("HOME");
    return home.empty() ? std::string() : OVUtil::formatDirectoryPath(home + "/" + fallback);
}

std::string userDir(std::string_view key, const char* fallback)
{
    const std::string home = environment("HOME");
    std::ifstream file(xdgDirectory("XDG_CONFIG_HOME", ".config") + "user-dirs.dirs");
    if (file) {
        std::stringstream content;
        content << file.rdbuf();
        const std::string found = userDirFromFile(content.str(), key, home);
        if (!found.empty() && found.front() == '/') {
            return OVUtil::formatDirectoryPath(found);
        }
    }
    return home.empty() ? std::string() : OVUtil::formatDirectoryPath(home + "/" + fallback);
}

}  // namespace

std::string roamingAppData()
{
    static const std::string directory = xdgDirectory("XDG_CONFIG_HOME", ".config");
    return directory;
}

std::string localAppData()
{
    static const std::string directory = xdgDirectory("XDG_DATA_HOME", ".local/share");
    return directory;
}

std::string documents()
{
    static const std::string directory = userDir("XDG_DOCUMENTS_DIR", "Documents");
    return directory;
}

std::string pictures()
{
    static const std::string directory = userDir("XDG_PICTURES_DIR", "Pictures");
    return directory;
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
        if (line.substr(0, key.size()) != key || line.substr(key.size(), 2) != "=\"" || line.back() != '"') {
            continue;
        }
        std::string_view value = line.substr(key.size() + 2, line.size() - key.size() - 3);
        if (value.substr(0, 5) == "$HOME") {
            return std::string(home) + std::string(value.substr(5));
        }
        return std::string(value);
    }
    return {};
}

}  // namespace KnownFolders
