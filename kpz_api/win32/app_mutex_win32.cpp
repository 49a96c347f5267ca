#include "kpz_api/win32/app_mutex_win32.h"

#include "kpz_api/ipc_errors.h"

namespace Ipc {

AppMutexWin32::AppMutexWin32(const char16_t* appId)
{
    if (const uint32_t error = WinIpc::NamedMutex::create(appId, m_mutex)) {
        throw AppMutexErrors::Failed(Err::makeSystemError(error, ""), "Failed to create app mutex");
    }
}

} // namespace Ipc
