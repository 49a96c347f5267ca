#include "kpz_api/app_mutex.h"

#include <string>

#include "kpz_api/ipc_errors.h"
#include "kpz_api/win32/app_mutex_win32.h"
#include "winerror/win_error.h"
#include "winipc/named_mutex.h"

namespace Ipc {

namespace {
constexpr size_t kMaxPath = 260;
}

std::unique_ptr<AppMutex> AppMutex::create(const char16_t* appId)
{
    if (appId == nullptr) {
        throw AppMutexErrors::InvalidArg("appId == nullptr");
    }
    const size_t length = std::char_traits<char16_t>::length(appId);
    if (length == 0 || length > kMaxPath) {
        throw AppMutexErrors::InvalidArg("appId length id zero or exceeds MAX_PATH characters");
    }
    return std::make_unique<AppMutexWin32>(appId);
}

bool AppMutex::isAppActive(const char16_t* appId, int* otherHandles)
{
    if (appId == nullptr) {
        throw AppMutexErrors::InvalidArg("appId empty");
    }
    bool exists = false;
    uint32_t handles = 0;
    if (const uint32_t error = WinIpc::NamedMutex::query(appId, exists, handles)) {
        throw AppMutexErrors::Failed(Err::makeSystemError(error, ""),
                                     "NtQueryObject failed: " + std::to_string(WinError::hresultFromWin32(error)));
    }
    if (otherHandles != nullptr) {
        *otherHandles = static_cast<int>(handles);
    }
    return exists;
}

} // namespace Ipc
