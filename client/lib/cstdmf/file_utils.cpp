#include "cstdmf/file_utils.h"

#include "cstdmf/log.h"
#include "cstdmf/string_conversion.h"

#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Long paths are enabled on this platform, so the long-path limits hold.
constexpr std::size_t PathBufferSize = 1024; // UTF-16 units with the terminator
constexpr std::size_t ModeBufferSize = 16;

std::string withForwardSlashes(const char* path)
{
    std::string result(path);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

} // namespace

std::FILE* ov_fopen(const char* path, const char* mode)
{
    char16_t widePath[PathBufferSize];
    char16_t wideMode[ModeBufferSize];
    if (!ov_utf8tow(path, widePath, PathBufferSize) || !ov_utf8tow(mode, wideMode, ModeBufferSize))
        return nullptr;

    errno = 0;
    std::FILE* file = std::fopen(withForwardSlashes(path).c_str(), mode);
    // errno may be left set by a successful open, so the stream decides.
    if (file != nullptr)
        return file;
    const int error = errno;
    if (error == ENOENT)
        return nullptr;

    char reason[64];
    const char* text = strerror_r(error, reason, sizeof(reason));
    OV_LOG(Logging::Level::Error, nullptr, "ov_fopen: can't open file '{}' in mode {}: {} ({})\n", path, mode, text,
           error);
    return nullptr;
}

namespace OVUtil {

void makeDirectories(const char* path)
{
    char16_t widePath[PathBufferSize];
    if (!ov_utf8tow(path, widePath, PathBufferSize))
        return;

    std::string prefix = withForwardSlashes(path);
    for (std::size_t at = prefix.find('/', 1); at != std::string::npos; at = prefix.find('/', at + 1)) {
        const bool bareDrive = at == 2 && prefix[1] == ':' && std::isalpha(static_cast<unsigned char>(prefix[0]));
        if (bareDrive)
            continue;
        prefix[at] = '\0';
        mkdir(prefix.c_str(), 0777); // an existing directory is fine
        prefix[at] = '/';
    }
}

} // namespace OVUtil
