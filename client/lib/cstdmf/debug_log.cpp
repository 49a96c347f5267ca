#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "cstdmf/critical_error_helper.h"
#include "cstdmf/internal/ctime_text.h"
#include "cstdmf/unattended.h"

namespace CriticalErrorHelper {
namespace {

void writeAll(int fd, iovec* parts, int count)
{
    while (count > 0) {
        ssize_t written = ::writev(fd, parts, count);
        if (written < 0) {
            return;
        }
        while (count > 0 && static_cast<size_t>(written) >= parts->iov_len) {
            written -= static_cast<ssize_t>(parts->iov_len);
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + written;
            parts->iov_len -= static_cast<size_t>(written);
        }
    }
}

void writeLastWords(int fd, const char* time, const char* text)
{
    char lineBreak[] = "\n";
    iovec parts[] = {
        {lineBreak, 1},
        {const_cast<char*>(time), std::strlen(time)},
        {const_cast<char*>(text), std::strlen(text)},
        {lineBreak, 1},
    };
    writeAll(fd, parts, 4);
}

} // namespace

void writeDebugLog(const char* text)
{
    if (!OV::unattendedModeSet()) {
        return;
    }
    const int fd = ::open("debug.log", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    char time[OV::internal::ctimeTextSize];
    OV::internal::formatCtime(std::time(nullptr) + OV::unattendedUtcOffset(), time);
    writeLastWords(fd, time, text);
    writeLastWords(STDERR_FILENO, time, text);
    ::close(fd);
}

} // namespace CriticalErrorHelper
