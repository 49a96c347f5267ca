#include "winipc/internal/object_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "winerror/win_error.h"

namespace WinIpc::internal {

namespace {

bool sameFile(int fd, const std::string& path)
{
    struct stat byPath {};
    struct stat byFd {};
    return ::stat(path.c_str(), &byPath) == 0 && ::fstat(fd, &byFd) == 0 && byPath.st_ino == byFd.st_ino &&
           byPath.st_dev == byFd.st_dev;
}

int lockRetrying(int fd, int operation)
{
    int rc;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

} // namespace

uint32_t acquire(const std::string& path, FileType type, bool create, unsigned mode, int& fd, bool& firstHandle)
{
    for (;;) {
        if (create && type == FileType::Fifo && ::mkfifo(path.c_str(), mode) != 0 && errno != EEXIST) {
            return WinError::fromErrno(errno);
        }
        const int flags = O_RDWR | O_NONBLOCK | O_CLOEXEC | (create && type == FileType::Regular ? O_CREAT : 0);
        fd = ::open(path.c_str(), flags, mode);
        if (fd < 0) {
            if (errno == ENOENT && create) {
                continue; // removed by its last handle in between
            }
            return WinError::fromErrno(errno);
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || (type == FileType::Fifo) != S_ISFIFO(st.st_mode)) {
            ::close(fd);
            return WinError::kInvalidHandle;
        }
        // An exclusive lock succeeds only when no handle is open.
        firstHandle = lockRetrying(fd, LOCK_EX | LOCK_NB) == 0;
        if (firstHandle && !create) {
            // A file left by a process that died: the object is gone.
            if (sameFile(fd, path)) {
                ::unlink(path.c_str());
            }
            ::close(fd);
            return WinError::kFileNotFound;
        }
        if (lockRetrying(fd, LOCK_SH) != 0) {
            const int e = errno;
            ::close(fd);
            return WinError::fromErrno(e);
        }
        if (sameFile(fd, path)) {
            return WinError::kSuccess;
        }
        // The last handle removed the file while we waited for the lock.
        ::close(fd);
        if (!create) {
            return WinError::kFileNotFound;
        }
    }
}

void release(int fd, const std::string& path)
{
    if (fd < 0) {
        return;
    }
    if (lockRetrying(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, path)) {
        ::unlink(path.c_str());
    }
    ::close(fd);
}

uint32_t handleCount(const std::string& path, uint32_t& count)
{
    count = 0;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return errno == ENOENT ? WinError::kSuccess : WinError::fromErrno(errno);
    }
    char key[64];
    std::snprintf(key, sizeof key, "%02x:%02x:%llu", ::major(st.st_dev), ::minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::ifstream locks("/proc/locks");
    if (!locks) {
        return WinError::kNotSupported;
    }
    // "1: FLOCK  ADVISORY  READ 24233 fe:00:10953011 0 EOF"; waiters carry "->".
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, advisory, access, pid, file;
        fields >> number >> kind;
        if (kind != "FLOCK") {
            continue;
        }
        fields >> advisory >> access >> pid >> file;
        if (file == key) {
            ++count;
        }
    }
    return WinError::kSuccess;
}

} // namespace WinIpc::internal
