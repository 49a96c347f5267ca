#include "winipc/runtime_root.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "winerror/win_error.h"

namespace WinIpc {

namespace {

constexpr size_t kLevelBytes = 200;

uint32_t checkedFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return WinError::fromErrno(errno);
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return WinError::fromErrno(errno);
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        return WinError::kAccessDenied;
    }
    return WinError::kSuccess;
}

const char* kindSuffix(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Event:
        return ".event";
    case ObjectKind::Mutex:
        return ".mutex";
    case ObjectKind::Pipe:
        return ".pipe";
    }
    return "";
}

} // namespace

uint32_t runtimeRoot(std::string& path)
{
    if (const char* over = std::getenv("SEACLIENT_RUNTIME_DIR"); over && *over) {
        path = over;
    } else if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        path = std::string(xdg) + "/seaclient";
    } else {
        path = "/tmp/seaclient-" + std::to_string(::geteuid());
    }
    return checkedFolder(path);
}

std::string encodeName(std::u16string_view name, ObjectKind kind)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string flat;
    for (char16_t c : name) {
        const bool plain =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        if (plain) {
            flat += static_cast<char>(c);
        } else {
            flat += '%';
            for (int shift = 12; shift >= 0; shift -= 4) {
                flat += kHex[(c >> shift) & 0xF];
            }
        }
    }
    // Levels never split an escape, so each level is a whole run of units.
    std::string out;
    size_t pos = 0;
    while (flat.size() - pos > kLevelBytes) {
        size_t cut = pos + kLevelBytes;
        const size_t escape = flat.rfind('%', cut - 1);
        if (escape != std::string::npos && escape >= pos && escape + 5 > cut) {
            cut = escape;
        }
        out += 'd';
        out.append(flat, pos, cut - pos);
        out += '/';
        pos = cut;
    }
    out += 'o';
    out.append(flat, pos, std::string::npos);
    out += kindSuffix(kind);
    return out;
}

uint32_t objectPath(std::u16string_view name, ObjectKind kind, bool makeFolders, std::string& path)
{
    std::string root;
    if (const uint32_t error = runtimeRoot(root)) {
        return error;
    }
    const std::string relative = encodeName(name, kind);
    if (makeFolders) {
        for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
            const std::string folder = root + '/' + relative.substr(0, slash);
            if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
                return WinError::fromErrno(errno);
            }
        }
    }
    path = root + '/' + relative;
    return WinError::kSuccess;
}

} // namespace WinIpc
