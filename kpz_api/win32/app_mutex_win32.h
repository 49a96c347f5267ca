#pragma once

#include <memory>

#include "kpz_api/app_mutex.h"
#include "winipc/named_mutex.h"

namespace Ipc {

// A held handle on a named mutex. The runtime root's 0700 mode stands in for
// the access list that admits the user's session and the system account.
class AppMutexWin32 final : public AppMutex {
public:
    explicit AppMutexWin32(const char16_t* appId);

private:
    std::unique_ptr<WinIpc::NamedMutex> m_mutex;
};

} // namespace Ipc
