#include "resmgr/pack_accessor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cstdmf/log.h"

namespace pfs::details {

PackAccessor::~PackAccessor()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

uint64_t PackAccessor::read(void* buffer, uint64_t count, uint64_t offset) const
{
    char* out = static_cast<char*>(buffer);
    uint64_t done = 0;
    // pread stops short of `count` only at the end of the file or on a signal;
    // the loop hides the signal case.
    while (done < count) {
        const ssize_t got = ::pread(descriptor_, out + done, count - done, static_cast<off_t>(offset + done));
        if (got > 0) {
            done += static_cast<uint64_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            OV_LOGF(Logging::Level::Error, "Other", "PackAccessor::read failed: 0x%08x\n", unsigned(errno));
            return 0;
        }
        break;
    }
    return done;
}

PackAccessorPtr openPackAccessor(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        OV_LOG(Logging::Level::Error, "PackFileAccessorsManager", "Failed to open file {} ( LastError = {} )\n", path,
               errno);
        return nullptr;
    }
    // The volume is read at random places; read-ahead would only waste work.
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_RANDOM);
    return PackAccessorPtr(new PackAccessor(descriptor));
}

} // namespace pfs::details
