#include "dbghelp/minidump.h"

#include "dbghelp/stack_walk.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace dbghelp {
namespace {

constexpr uint32_t formatVersion = 1;

enum StreamKind : uint32_t {
    ExceptionStream = 1,
    ContextStream = 2,
    MemoryMapStream = 3,
    MemoryStream = 4,
};

constexpr size_t memoryMapCapacity = size_t{1} << 20;
constexpr uint64_t redZone = 128;
constexpr uint64_t maxStackBytes = uint64_t{8} << 20;
constexpr uint64_t maxRegionBytes = uint64_t{1} << 30;
constexpr size_t writeChunk = size_t{1} << 20;
constexpr size_t pageEntriesPerRead = 8192;
constexpr uint64_t pagePresent = uint64_t{1} << 63;
constexpr uint64_t pageSwapped = uint64_t{1} << 62;

// Static so that a dump needs no allocation and little stack; one dump is
// written at a time.
char memoryMap[memoryMapCapacity];
uint64_t pageEntries[pageEntriesPerRead];

void tick(const DumpRequest& request)
{
    if (request.progress != nullptr)
        request.progress->fetch_add(1, std::memory_order_relaxed);
}

// Plain write of our own bytes.
bool writeAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

enum class CopyResult { Complete, Unreadable, Failed };

// Copies process memory into the file through the kernel, which answers
// EFAULT for unreadable memory instead of faulting. The system call is made
// directly so that sanitizers do not check the bytes: a dump reads poisoned
// memory on purpose.
CopyResult copyMemory(int fd, uint64_t address, uint64_t size, uint64_t& copied, const DumpRequest& request)
{
    copied = 0;
    while (copied < size) {
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(size - copied, writeChunk));
        const long written = ::syscall(SYS_write, fd, reinterpret_cast<const void*>(address + copied), chunk);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EFAULT)
            return CopyResult::Unreadable;
        if (written <= 0)
            return CopyResult::Failed;
        copied += static_cast<uint64_t>(written);
        tick(request);
    }
    return CopyResult::Complete;
}

template <typename T>
bool writeValue(int fd, const T& value)
{
    return writeAll(fd, &value, sizeof(value));
}

struct StreamHead {
    uint32_t kind;
    uint32_t reserved;
    uint64_t size;
};

// A stream whose size is patched in once its payload is written.
class Stream {
public:
    Stream(int fd, uint32_t kind) : fd_(fd), start_(::lseek(fd, 0, SEEK_CUR))
    {
        ok_ = start_ >= 0 && writeValue(fd, StreamHead{kind, 0, 0});
    }
    bool ok() const { return ok_; }
    bool finish()
    {
        if (!ok_)
            return false;
        const off_t end = ::lseek(fd_, 0, SEEK_CUR);
        if (end < 0)
            return false;
        const uint64_t size = static_cast<uint64_t>(end - start_) - sizeof(StreamHead);
        return ::pwrite(fd_, &size, sizeof(size), start_ + offsetof(StreamHead, size)) == sizeof(size);
    }

private:
    int fd_;
    off_t start_;
    bool ok_;
};

std::string_view readMemoryMap()
{
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    size_t length = 0;
    while (length < memoryMapCapacity) {
        const ssize_t got = ::read(fd, memoryMap + length, memoryMapCapacity - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        length += static_cast<size_t>(got);
    }
    ::close(fd);
    return {memoryMap, length};
}

struct Mapping {
    uint64_t start = 0;
    uint64_t end = 0;
    bool readable = false;
    std::string_view path;
};

bool parseHex(std::string_view& text, uint64_t& value)
{
    value = 0;
    size_t digits = 0;
    for (; digits < text.size(); ++digits) {
        const char c = text[digits];
        const int nibble = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (nibble < 0)
            break;
        value = value << 4 | static_cast<uint64_t>(nibble);
    }
    text.remove_prefix(digits);
    return digits > 0;
}

void skipField(std::string_view& line)
{
    const size_t blank = line.find(' ');
    line.remove_prefix(blank == std::string_view::npos ? line.size() : blank);
    const size_t next = line.find_first_not_of(' ');
    line.remove_prefix(next == std::string_view::npos ? line.size() : next);
}

// "start-end perms offset dev inode [path]"
bool parseMapping(std::string_view line, Mapping& mapping)
{
    if (!parseHex(line, mapping.start) || line.empty() || line[0] != '-')
        return false;
    line.remove_prefix(1);
    if (!parseHex(line, mapping.end) || line.size() < 2)
        return false;
    line.remove_prefix(1);
    mapping.readable = line[0] == 'r';
    for (int field = 0; field < 4; ++field)
        skipField(line);
    mapping.path = line;
    return mapping.end > mapping.start;
}

// Calls `visit` for every mapping of the map text.
template <typename Visit>
bool forEachMapping(std::string_view map, Visit&& visit)
{
    while (!map.empty()) {
        const size_t lineEnd = std::min(map.find('\n'), map.size());
        Mapping mapping;
        if (parseMapping(map.substr(0, lineEnd), mapping) && !visit(mapping))
            return false;
        map.remove_prefix(std::min(lineEnd + 1, map.size()));
    }
    return true;
}

bool writeMemoryStream(int fd, uint64_t start, uint64_t end, const DumpRequest& request)
{
    Stream stream(fd, MemoryStream);
    if (!stream.ok() || !writeValue(fd, start))
        return false;
    uint64_t copied = 0;
    if (copyMemory(fd, start, end - start, copied, request) == CopyResult::Failed)
        return false;
    return stream.finish();
}

bool writeStack(int fd, std::string_view map, uint64_t stackPointer, const DumpRequest& request)
{
    Mapping stack;
    forEachMapping(map, [&](const Mapping& mapping) {
        if (stackPointer >= mapping.start && stackPointer < mapping.end) {
            stack = mapping;
            return false;
        }
        return true;
    });
    if (stack.end == 0)
        return true;
    const uint64_t start = std::max(stack.start, stackPointer - std::min(stackPointer, redZone));
    const uint64_t end = std::min(stack.end, stackPointer + maxStackBytes);
    return writeMemoryStream(fd, start, end, request);
}

// Writes the pages of a mapping that the process has touched (in memory or
// swapped out), one stream per run; pages never touched read as zeros or as
// their file and are left out. Without the page map the whole mapping goes.
bool writeTouchedMemory(int fd, int pagemap, const Mapping& mapping, const DumpRequest& request)
{
    if (pagemap < 0)
        return writeMemoryStream(fd, mapping.start, mapping.end, request);
    const uint64_t pageSize = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    uint64_t runStart = 0;
    bool inRun = false;
    for (uint64_t page = mapping.start; page < mapping.end;) {
        const uint64_t pages = std::min<uint64_t>((mapping.end - page) / pageSize, pageEntriesPerRead);
        if (pages == 0)
            break;
        const off_t offset = static_cast<off_t>(page / pageSize * sizeof(uint64_t));
        const ssize_t got = ::pread(pagemap, pageEntries, pages * sizeof(uint64_t), offset);
        if (got <= 0)
            return writeMemoryStream(fd, inRun ? runStart : page, mapping.end, request);
        const uint64_t entries = static_cast<uint64_t>(got) / sizeof(uint64_t);
        for (uint64_t i = 0; i < entries; ++i, page += pageSize) {
            const bool touched = (pageEntries[i] & (pagePresent | pageSwapped)) != 0;
            if (touched && !inRun) {
                runStart = page;
                inRun = true;
            } else if (!touched && inRun) {
                inRun = false;
                if (!writeMemoryStream(fd, runStart, page, request))
                    return false;
            }
        }
    }
    return !inRun || writeMemoryStream(fd, runStart, mapping.end, request);
}

bool worthDumping(const Mapping& mapping)
{
    if (!mapping.readable || mapping.end - mapping.start > maxRegionBytes)
        return false;
    return !mapping.path.starts_with("/dev/") && mapping.path != "[vvar]" && mapping.path != "[vsyscall]";
}

bool writeContext(int fd, const DumpRequest& request)
{
    Stream stream(fd, ContextStream);
    if (!stream.ok() || !writeValue(fd, static_cast<uint32_t>(request.threadId)))
        return false;
#if defined(__x86_64__)
    const uint32_t count = NGREG;
    if (!writeValue(fd, count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!writeValue(fd, static_cast<uint64_t>(request.context->uc_mcontext.gregs[i])))
            return false;
#else
    if (!writeValue(fd, uint32_t{0}))
        return false;
#endif
    return stream.finish();
}

bool writeException(int fd, const DumpException& exception)
{
    Stream stream(fd, ExceptionStream);
    return stream.ok() && writeValue(fd, exception.code) && writeValue(fd, exception.signal) &&
           writeValue(fd, exception.signalCode) && writeValue(fd, exception.parameterCount) &&
           writeValue(fd, exception.faultAddress) && writeValue(fd, exception.instructionAddress) &&
           writeValue(fd, exception.parameters[0]) && writeValue(fd, exception.parameters[1]) && stream.finish();
}

} // namespace

bool writeMiniDump(int fd, const DumpRequest& request)
{
    const uint32_t header[6] = {
        0x4D44564F, // "OVDM"
        formatVersion,
        static_cast<uint32_t>(request.type),
        static_cast<uint32_t>(::getpid()),
        static_cast<uint32_t>(request.threadId),
        0,
    };
    if (!writeAll(fd, header, sizeof(header)))
        return false;
    if (request.exception != nullptr && !writeException(fd, *request.exception))
        return false;
    if (request.context != nullptr && !writeContext(fd, request))
        return false;
    tick(request);

    const std::string_view map = readMemoryMap();
    {
        Stream stream(fd, MemoryMapStream);
        if (!stream.ok() || !writeAll(fd, map.data(), map.size()) || !stream.finish())
            return false;
    }
    if (request.type != DumpType::WithFullMemory) {
        return request.context == nullptr || writeStack(fd, map, stackPointer(*request.context), request);
    }
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    const bool written = forEachMapping(map, [&](const Mapping& mapping) {
        return !worthDumping(mapping) || writeTouchedMemory(fd, pagemap, mapping, request);
    });
    if (pagemap >= 0)
        ::close(pagemap);
    return written;
}

} // namespace dbghelp
