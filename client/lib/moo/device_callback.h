#pragma once

#include <cstdint>

namespace Moo {

// Base of every object that owns GPU resources. Construction registers the
// object, destruction removes it; the render context broadcasts the six
// notifications so that each owner drops and rebuilds its own resources:
// unmanaged ones around resets that must release everything and at device
// release, managed ones when the device itself is recreated, and
// resolution-dependent ones whenever the back buffer changes size. Deletes
// run resolution-dependent, unmanaged, managed; creates the reverse.
//
// Notifications are called with the registry lock held; a callback may
// create or destroy callbacks (itself included) from inside one, but must
// not wait for another thread that is about to.
class DeviceCallback {
public:
    // The render context's own steps around the broadcasts, wired in one
    // place when it starts.
    class Owner {
    public:
        virtual bool resetReleasesAllResources() const = 0;
        // After the unmanaged delete: the context's own unmanaged objects.
        virtual void releaseOwnUnmanaged() = 0;
        // Before the unmanaged create.
        virtual void createOwnUnmanaged() = 0;
        // After the managed delete: the shared uniform buffers of effects.
        virtual void releaseSharedUniformBuffers() = 0;
        // Before the managed create.
        virtual void createSharedUniformBuffers() = 0;

    protected:
        ~Owner() = default;
    };

    DeviceCallback();
    virtual ~DeviceCallback();
    DeviceCallback(const DeviceCallback&) = delete;
    DeviceCallback& operator=(const DeviceCallback&) = delete;

    virtual void deleteUnmanagedObjects() {}
    virtual void createUnmanagedObjects() {}
    virtual void deleteManagedObjects() {}
    virtual void createManagedObjects() {}
    virtual void deleteResolutionDependentObjects() {}
    virtual void createResolutionDependentObjects(int32_t width, int32_t height)
    {
        (void)width;
        (void)height;
    }

    // Without the force (and unless the device says a reset releases
    // everything) no callback is told, and only callbacks registered since
    // get the next unmanaged create.
    static void broadcastDeleteUnmanaged(bool force);
    static void broadcastCreateUnmanaged();
    static void broadcastDeleteManaged();
    static void broadcastCreateManaged();
    static void broadcastDeleteResolutionDependent();
    static void broadcastCreateResolutionDependent(int32_t width, int32_t height);

    // Logs the callbacks still registered at shutdown; removes nothing.
    static void fini();

    // Null detaches the owner.
    static void setOwner(Owner* owner);

    bool pendingUnmanagedCreate = true;
};

} // namespace Moo
