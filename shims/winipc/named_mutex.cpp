#include "winipc/named_mutex.h"

#include "winerror/win_error.h"
#include "winipc/internal/object_file.h"
#include "winipc/runtime_root.h"

namespace WinIpc {

NamedMutex::~NamedMutex()
{
    internal::release(fd_, path_);
}

uint32_t NamedMutex::create(std::u16string_view name, std::unique_ptr<NamedMutex>& out)
{
    std::string path;
    if (const uint32_t error = objectPath(name, ObjectKind::Mutex, true, path)) {
        return error;
    }
    int fd = -1;
    bool first = false;
    if (const uint32_t error = internal::acquire(path, internal::FileType::Regular, true, 0600, fd, first)) {
        return error;
    }
    out.reset(new NamedMutex(fd, path));
    return WinError::kSuccess;
}

uint32_t NamedMutex::query(std::u16string_view name, bool& exists, uint32_t& handles)
{
    exists = false;
    handles = 0;
    std::string path;
    if (const uint32_t error = objectPath(name, ObjectKind::Mutex, false, path)) {
        return error;
    }
    if (const uint32_t error = internal::handleCount(path, handles)) {
        return error;
    }
    exists = handles > 0;
    return WinError::kSuccess;
}

} // namespace WinIpc
