#pragma once

// Owns the render device and, with the asynchronous render thread on, the
// "GPU Submission Thread" on which every single-thread device operation
// runs. Other threads hand work over as jobs: a recorded command list, a
// function to run with the device, the device's creation, the per-frame
// trim of recycled lists, and the final quit. Without the thread every job
// runs at once on the caller.
//
// Executed lists are kept, keyed by their initial page size, and their
// emptied pages handed back to recording contexts, so a steady frame
// allocates no command memory.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <vector>

#include "ari/command_list.h"
#include "ari/device_interface.h"
#include "cstdmf/background_task.h"
#include "cstdmf/simple_thread.h"

namespace Moo {

using Semaphore = std::counting_semaphore<2147483647>;

// What the thread that will own the device needs to create it.
struct DeviceStartRecord {
    ari::GraphicsAPI api = ari::GraphicsAPI::None;
    // Direct3D 11 feature levels: 0 "11_1", 1 "11_0", 2 "10_1", 3 "10_0",
    // 4 "Any", 5 "Unspecified".
    uint32_t featureLevels = 0;
    bool allowFlipSwapEffect = false;
    bool debugRuntime = false;
    uint32_t reserved = 0;

    friend bool operator==(const DeviceStartRecord&, const DeviceStartRecord&) = default;
};
static_assert(sizeof(DeviceStartRecord) == 16);

class GPUDeviceSubmission {
public:
    using InvokeFunction = std::function<ari::OpStatus(ari::device::Interface& device)>;
    // Builds the device for a start record; null for an API it cannot serve.
    using DeviceFactory = std::function<std::unique_ptr<ari::device::Interface>(const DeviceStartRecord& record)>;
    // Dispatches the pending messages of the window the device presents to.
    using MessagePump = std::function<void()>;

    struct RetiredList {
        ari::CommandList list;
        uint32_t frameStamp;
    };

    // The device for Direct3D 11 and the null device. Direct3D 11 is not on
    // this platform: the null device serves it too.
    static std::unique_ptr<ari::device::Interface> standardDevice(const DeviceStartRecord& record);

    explicit GPUDeviceSubmission(bool synchronous, DeviceFactory factory = standardDevice);
    ~GPUDeviceSubmission();
    GPUDeviceSubmission(const GPUDeviceSubmission&) = delete;
    GPUDeviceSubmission& operator=(const GPUDeviceSubmission&) = delete;

    // Creates the device on the thread that will own it and waits for it.
    void init(const DeviceStartRecord& record);
    // Builds the device on the calling thread, which becomes its owner; an
    // API without a device is a fatal error.
    void doInitJob(const DeviceStartRecord& record);

    // Hands the list's commands to the device (at once without a thread);
    // the list comes back empty and ready for recording. An empty list is
    // not submitted.
    void submit(const char* label, ari::CommandList& list);
    // Runs `function` with the device on the owning thread: at once when
    // there is no thread or the caller owns the device, else queued. A
    // failing result is logged; callers that need it store it themselves.
    void addInvokeCallbackJob(InvokeFunction function, const char* name);
    // Runs `function` on the owning thread and waits for it; the result is
    // E_FAIL when the job did not run.
    ari::OpStatus invokeAndWait(const InvokeFunction& function, const char* name);
    // Returns once every queued job has run.
    void waitUntilIdle();
    // Waits for one count of the semaphore; the main thread waits in
    // 200 ms steps and keeps the window's messages flowing meanwhile.
    void waitForHandle(Semaphore& handle);
    // The frame start's trim of recycled lists.
    void trimFrame(uint32_t frameNumber);
    // Frees retired lists six or more frames older than `frameNumber`.
    void trimRetiredLists(uint32_t frameNumber);

    void addIdleCallback(std::function<void()> callback);
    void setMessagePump(MessagePump pump);

    ari::device::Interface* device() const { return device_.get(); }
    bool threaded() const { return thread_.started(); }
    uint32_t ownerThreadId() const { return ownerThreadId_; }
    bool onOwnerThread() const;
    size_t retiredListCount() const;
    // The retired lists' stamps, for inspection.
    std::vector<uint32_t> retiredStamps() const;

    // The command-processing error report every list runs with.
    static void commandProcessingErrorCallback(ari::OpStatus status, const char* message, const uint32_t* commandType);

private:
    enum class JobKind : uint32_t { Init = 0, Submit = 1, Invoke = 2, Trim = 3, Quit = 4 };

    struct Job {
        JobKind kind;
        char label[32] = {};
        ari::CommandList* commandList = nullptr;
        InvokeFunction function;
        const char* name = nullptr;
        uint32_t frameNumber = 0;
        DeviceStartRecord initParameters;
    };

    static void threadMain(void* self);
    void run();
    void pushJob(Job job);
    void execute(Job& job);
    bool mayPumpMessages() const;
    void pumpMessages();

    ari::CommandList& acquireInFlightList(ari::CommandList& list);
    bool takeRetiredList(uint64_t initialPageSize);
    bool swapInRetiredList(uint64_t initialPageSize, ari::CommandList& list);

    DeviceFactory factory_;
    std::unique_ptr<ari::device::Interface> device_;
    std::atomic<uint32_t> ownerThreadId_{0};
    uint32_t currentFrameStamp_ = 0;

    mutable std::recursive_mutex retiredLock_;
    std::vector<RetiredList> retiredLists_;

    std::mutex queueMutex_;
    std::condition_variable queueCondition_;
    std::deque<Job> jobs_;
    std::deque<ari::CommandList> inFlightLists_;
    std::vector<std::function<void()>> idleCallbacks_;
    MessagePump pump_;

    SimpleThread thread_;
};

// A background task whose main-thread step runs a stored function.
class CustomMainTheadTask : public BackgroundTask {
public:
    CustomMainTheadTask(const char* name, std::function<void()> function)
        : BackgroundTask(name), function_(std::move(function))
    {
    }

    void doMainThreadTask(TaskManager&) override { function_(); }

private:
    std::function<void()> function_;
};

} // namespace Moo
