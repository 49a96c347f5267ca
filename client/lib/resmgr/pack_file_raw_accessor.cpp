#include "resmgr/pack_file_raw_accessor.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"

namespace pfs::details {
namespace {

uint64_t mappingGranularity()
{
    static const uint64_t granularity = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    return granularity;
}

// What an empty entry maps to: any valid address will do, nothing is read.
constexpr char kEmptyEntry[1] = {};

} // namespace

PackFileRawAccessor::~PackFileRawAccessor()
{
    if (viewBase_ != nullptr)
        ::munmap(viewBase_, viewLength_);
}

int64_t PackFileRawAccessor::read(void* buffer, uint64_t count, uint64_t position)
{
    if (size_ < position)
        return 0;
    return static_cast<int64_t>(pack_->read(buffer, std::min(count, size_ - position), offset_ + position));
}

int64_t PackFileRawAccessor::write(const void* buffer, uint64_t count, uint64_t position)
{
    const ssize_t written = ::pwrite(pack_->descriptor(), buffer, count, static_cast<off_t>(offset_ + position));
    return written > 0 ? written : 0;
}

const void* PackFileRawAccessor::createMemoryMapping()
{
    if (mappedData_ != nullptr)
        return mappedData_;
    if (size_ == 0)
        return mappedData_ = kEmptyEntry;

    // Touching a mapped page past the end of a file raises SIGBUS instead of
    // failing, so a volume shorter than the entry is refused up front.
    struct stat status {};
    if (::fstat(pack_->descriptor(), &status) != 0 || offset_ > static_cast<uint64_t>(status.st_size) ||
        size_ > static_cast<uint64_t>(status.st_size) - offset_) {
        OV_LOG(Logging::Level::Error, "PackFileAccessorsManager",
               "Can't map pack entry: {} bytes at offset {} lie past the end of its volume\n", size_, offset_);
        return nullptr;
    }

    const uint64_t slack = offset_ % mappingGranularity();
    const size_t length = static_cast<size_t>(size_ + slack);
    void* view =
        ::mmap(nullptr, length, PROT_READ, MAP_SHARED, pack_->descriptor(), static_cast<off_t>(offset_ - slack));
    if (view == MAP_FAILED)
        CRITICAL_MSG("Failed to map file %d", errno);
    viewBase_ = view;
    viewLength_ = length;
    mappedData_ = static_cast<const char*>(view) + slack;
    return mappedData_;
}

} // namespace pfs::details
