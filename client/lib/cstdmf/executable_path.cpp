#include "cstdmf/executable_path.h"

#include "cstdmf/log.h"
#include "cstdmf/path_utils.h"
#include "cstdmf/string_conversion.h"

#include <unistd.h>
#include <cerrno>
#include <climits>

namespace OVUtil {
namespace {

// The limit of the module-path buffer the rest of the program was sized
// for: 260 units with the terminator.
constexpr std::size_t ModulePathSize = 260;

// The program's path as UTF-16, or an error number.
struct ModulePath {
    std::u16string path;
    int error = 0;
};

ModulePath readModulePath()
{
    char link[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", link, sizeof(link));
    if (length < 0)
        return {{}, errno};
    if (static_cast<std::size_t>(length) == sizeof(link))
        return {{}, ENAMETOOLONG};
    ModulePath result;
    ov_utf8ToWideString(std::string_view(link, length), result.path);
    if (result.path.size() >= ModulePathSize)
        return {{}, ENAMETOOLONG};
    return result;
}

std::size_t lastSeparator(std::string_view path)
{
    return path.find_last_of("/\\");
}

} // namespace

std::string getExecutablePathW()
{
    const ModulePath module = readModulePath();
    if (module.error != 0) {
        OV_LOGF(Logging::Level::Error, nullptr, "GetModuleFileName failed (GetLastError=%d).\n", module.error);
        return {};
    }
    char utf8[ModulePathSize + 1];
    if (!ov_wtoutf8(module.path, utf8, sizeof(utf8)))
        return {};
    return utf8;
}

std::string getExecutableDirectory()
{
    return getDirectoryPath(getExecutablePathW());
}

std::string getExecutableName()
{
    const std::string path = getExecutablePathW();
    const std::size_t separator = lastSeparator(path);
    std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    name.erase(std::min(name.find('.'), name.size()));
    return name;
}

ModuleNameParts getModuleNameParts()
{
    static const std::u16string path = readModulePath().path;
    static const ModuleNameParts parts = [] {
        const std::u16string_view view(path);
        const std::size_t separator = view.find_last_of(u'/');
        if (separator == std::u16string_view::npos)
            return ModuleNameParts{};
        const std::u16string_view name = view.substr(separator + 1);
        return ModuleNameParts{view.substr(0, separator), name.substr(0, name.rfind(u'.'))};
    }();
    return parts;
}

} // namespace OVUtil
