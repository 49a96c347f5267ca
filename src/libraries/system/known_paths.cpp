#include "system/known_paths.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "system/text.h"
#include "winerror/win_error.h"

namespace System::Env::KnownPaths {

namespace {

// The file this code was loaded from: the library, or the program it is
// linked into.
std::string ownFile()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&ownFile), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    std::error_code ignored;
    const auto canonical = std::filesystem::canonical(info.dli_fname, ignored);
    return canonical.empty() ? std::string(info.dli_fname) : canonical.string();
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

Path withoutTrailingSeparators(std::u16string text)
{
    Path path(std::move(text));
    if (!path.isRoot()) {
        path.removeTrailingSeparators();
    }
    return path;
}

} // namespace

std::string folderIdName(FolderId id)
{
    switch (id) {
    case FolderId::Desktop:
        return "FOLDERID_Desktop";
    case FolderId::System:
        return "FOLDERID_System";
    case FolderId::SystemX86:
        return "FOLDERID_SystemX86";
    case FolderId::Programs:
        return "FOLDERID_Programs";
    case FolderId::ProgramData:
        return "FOLDERID_ProgramData";
    case FolderId::RoamingAppData:
        return "FOLDERID_RoamingAppData";
    }
    return "FOLDERID_Unknown";
}

std::u16string getKnownFolderPath(FolderId id)
{
    std::string path;
    switch (id) {
    case FolderId::ProgramData:
        path = environment("ProgramData");
        if (path.empty()) {
            path = "/var/lib";
        }
        break;
    case FolderId::System:
        path = std::filesystem::path(ownFile()).parent_path().string();
        break;
    case FolderId::RoamingAppData:
        path = environment("XDG_CONFIG_HOME");
        if (path.empty() && !environment("HOME").empty()) {
            path = environment("HOME") + "/.config";
        }
        break;
    default:
        break;
    }
    if (path.empty()) {
        throw Errors::Failed(Err::makeSystemError(WinError::kFileNotFound, ""),
                             "Failed to get known folder for " + folderIdName(id));
    }
    return Text::toUtf16(path);
}

Path systemFolder()
{
    return withoutTrailingSeparators(getKnownFolderPath(FolderId::System));
}

Path programDataFolder()
{
    return withoutTrailingSeparators(getKnownFolderPath(FolderId::ProgramData));
}

} // namespace System::Env::KnownPaths
