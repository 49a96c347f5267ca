#pragma once

#include <memory>

namespace Ipc {

// Marks a running application with a named mutex that others can probe.
// Failures raise the AppMutexErrors classes.
class AppMutex {
public:
    virtual ~AppMutex() = default;

    // Creates or opens the mutex called appId (1 to 260 units) and holds it
    // for the object's life.
    static std::unique_ptr<AppMutex> create(const char16_t* appId);
    // Whether a mutex called appId exists; otherHandles (may be null) receives
    // the number of handles open on it.
    static bool isAppActive(const char16_t* appId, int* otherHandles);
};

} // namespace Ipc
