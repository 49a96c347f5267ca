#include "platform/i_platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "winipc/runtime_root.h"

namespace platform {

IPlatform::~IPlatform()
{
    if (instanceLock_ >= 0) {
        ::close(instanceLock_);
    }
}

bool IPlatform::shouldTerminate(const std::u16string& instanceName, std::u16string& message)
{
    if (instanceLock_ >= 0) {
        return false;
    }
    std::string path;
    if (WinIpc::objectPath(instanceName, WinIpc::ObjectKind::Mutex, true, path) != 0) {
        return false; // no guard, but the start goes on
    }
    path += ".instance";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        instanceLock_ = fd;
        return false;
    }
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    if (!held) {
        return false;
    }
    message = u"Client already running...";
    return true;
}

} // namespace platform
