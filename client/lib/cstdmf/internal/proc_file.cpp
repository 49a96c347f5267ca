#include "cstdmf/internal/proc_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace OVUtil::Internal {

std::string_view readSmallFile(const char* path, char* buffer, size_t capacity)
{
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return {};
    size_t length = 0;
    while (length < capacity) {
        const ssize_t got = ::read(fd, buffer + length, capacity - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        length += static_cast<size_t>(got);
    }
    ::close(fd);
    return {buffer, length};
}

bool findFigure(std::string_view text, std::string_view key, uint64_t& value, bool kiB)
{
    size_t at = 0;
    while (at < text.size()) {
        const size_t lineEnd = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, lineEnd - at);
        at = lineEnd + 1;
        if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ':')
            continue;
        size_t digits = key.size() + 1;
        while (digits < line.size() && (line[digits] == ' ' || line[digits] == '\t'))
            ++digits;
        uint64_t number = 0;
        const auto [end, ec] = std::from_chars(line.data() + digits, line.data() + line.size(), number);
        if (ec != std::errc{})
            return false;
        value = kiB ? number * 1024 : number;
        return true;
    }
    return false;
}

} // namespace OVUtil::Internal
