#include "moo/device_callback.h"

#include <cxxabi.h>

#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "cstdmf/log.h"

namespace Moo {

namespace {

using Registry = std::list<DeviceCallback*>;

// Live until the last callback goes; a callback removed during a broadcast
// on the broadcasting thread leaves a null entry that the broadcast erases
// when it is done, so the loop never steps through a freed node.
Registry* registry = nullptr;
DeviceCallback::Owner* owner = nullptr;
thread_local bool inBroadcast = false;

// Never destroyed: callbacks may outlive the other static objects.
std::recursive_mutex& registryLock()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

void dropRegistryWhenEmpty()
{
    if (registry != nullptr && registry->empty()) {
        delete registry;
        registry = nullptr;
    }
}

template <typename Call>
void broadcast(Call call)
{
    std::lock_guard lock(registryLock());
    if (registry == nullptr) {
        return;
    }
    const bool outer = !inBroadcast;
    inBroadcast = true;
    // The registry cannot be freed while this loop runs: removals inside it
    // only clear their entry.
    for (auto it = registry->begin(); it != registry->end(); ++it) {
        if (*it != nullptr) {
            call(**it);
        }
    }
    if (outer) {
        inBroadcast = false;
        registry->remove(nullptr);
        dropRegistryWhenEmpty();
    }
}

std::string className(const DeviceCallback& callback)
{
    const char* mangled = typeid(callback).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    return status == 0 && demangled ? demangled.get() : mangled;
}

} // namespace

DeviceCallback::DeviceCallback()
{
    std::unique_lock lock(registryLock(), std::defer_lock);
    if (!inBroadcast) {
        lock.lock();
    }
    if (registry == nullptr) {
        registry = new Registry;
    }
    registry->push_back(this);
}

DeviceCallback::~DeviceCallback()
{
    std::unique_lock lock(registryLock(), std::defer_lock);
    if (!inBroadcast) {
        lock.lock();
    }
    if (registry == nullptr) {
        return;
    }
    for (auto it = registry->begin(); it != registry->end(); ++it) {
        if (*it == this) {
            if (inBroadcast) {
                *it = nullptr;
            } else {
                registry->erase(it);
            }
            break;
        }
    }
    if (!inBroadcast) {
        dropRegistryWhenEmpty();
    }
}

void DeviceCallback::setOwner(Owner* newOwner)
{
    owner = newOwner;
}

void DeviceCallback::broadcastDeleteUnmanaged(bool force)
{
    const bool effective = force || (owner != nullptr && owner->resetReleasesAllResources());
    broadcast([effective](DeviceCallback& callback) {
        if (effective) {
            callback.deleteUnmanagedObjects();
        }
        callback.pendingUnmanagedCreate = effective;
    });
    if (owner != nullptr) {
        owner->releaseOwnUnmanaged();
    }
}

void DeviceCallback::broadcastCreateUnmanaged()
{
    if (owner != nullptr) {
        owner->createOwnUnmanaged();
    }
    broadcast([](DeviceCallback& callback) {
        if (callback.pendingUnmanagedCreate) {
            callback.createUnmanagedObjects();
            callback.pendingUnmanagedCreate = false;
        }
    });
}

void DeviceCallback::broadcastDeleteManaged()
{
    broadcast([](DeviceCallback& callback) { callback.deleteManagedObjects(); });
    if (owner != nullptr) {
        owner->releaseSharedUniformBuffers();
    }
}

void DeviceCallback::broadcastCreateManaged()
{
    if (owner != nullptr) {
        owner->createSharedUniformBuffers();
    }
    broadcast([](DeviceCallback& callback) { callback.createManagedObjects(); });
}

void DeviceCallback::broadcastDeleteResolutionDependent()
{
    broadcast([](DeviceCallback& callback) { callback.deleteResolutionDependentObjects(); });
}

void DeviceCallback::broadcastCreateResolutionDependent(int32_t width, int32_t height)
{
    broadcast([width, height](DeviceCallback& callback) { callback.createResolutionDependentObjects(width, height); });
}

void DeviceCallback::fini()
{
    std::lock_guard lock(registryLock());
    if (registry == nullptr) {
        return;
    }
    int32_t count = 0;
    for (const DeviceCallback* callback : *registry) {
        count += callback != nullptr ? 1 : 0;
    }
    OV_LOGF(Logging::Level::Info, "Other", "%d DeviceCallback object(s) NOT DELETED\n", count);
    for (const DeviceCallback* callback : *registry) {
        if (callback != nullptr) {
            OV_LOGF(Logging::Level::Info, "Other", "DeviceCallback: NOT DELETED : %s(%p)\n",
                    className(*callback).c_str(), static_cast<const void*>(callback));
        }
    }
}

} // namespace Moo
