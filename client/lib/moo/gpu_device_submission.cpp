#include "moo/gpu_device_submission.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "ari/null_device.h"
#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "cstdmf/main_thread_mark.h"

namespace Moo {

namespace {

constexpr auto waitStep = std::chrono::milliseconds(200);
constexpr uint32_t threadStackSize = 0x200000;
// Retired lists this many frames old are freed by a trim.
constexpr uint32_t retiredListLifetime = 6;

} // namespace

std::unique_ptr<ari::device::Interface> GPUDeviceSubmission::standardDevice(const DeviceStartRecord& record)
{
    switch (record.api) {
    case ari::GraphicsAPI::Direct3D11:
    case ari::GraphicsAPI::Null:
        return std::make_unique<ari::device::null::Interface>();
    default:
        return nullptr;
    }
}

GPUDeviceSubmission::GPUDeviceSubmission(bool synchronous, DeviceFactory factory) : factory_(std::move(factory))
{
    if (!synchronous) {
        thread_.init("GPU Submission Thread", &GPUDeviceSubmission::threadMain, this, threadStackSize);
    }
}

GPUDeviceSubmission::~GPUDeviceSubmission()
{
    if (thread_.started()) {
        Job quit;
        quit.kind = JobKind::Quit;
        pushJob(std::move(quit));
        waitUntilIdle();
        thread_.join();
    }
    device_.reset();
}

void GPUDeviceSubmission::threadMain(void* self)
{
    static_cast<GPUDeviceSubmission*>(self)->run();
}

void GPUDeviceSubmission::run()
{
    for (;;) {
        std::unique_lock lock(queueMutex_);
        while (jobs_.empty()) {
            for (const auto& callback : idleCallbacks_) {
                callback();
            }
            if (device_ && device_->isDeviceReady()) {
                device_->idleTick();
            }
            queueCondition_.wait_for(lock, waitStep);
        }
        Job job = jobs_.front();
        lock.unlock();

        execute(job);

        lock.lock();
        if (job.kind == JobKind::Submit) {
            std::lock_guard retired(retiredLock_);
            retiredLists_.push_back({std::move(inFlightLists_.front()), currentFrameStamp_});
            inFlightLists_.pop_front();
        }
        jobs_.pop_front();
        lock.unlock();
        // Every waiter: a caller waiting for idle and this thread may both wait.
        queueCondition_.notify_all();
        if (job.kind == JobKind::Quit) {
            return;
        }
    }
}

void GPUDeviceSubmission::execute(Job& job)
{
    switch (job.kind) {
    case JobKind::Init:
        doInitJob(job.initParameters);
        break;
    case JobKind::Submit:
        if (device_) {
            device_->processCommandList(job.label, *job.commandList, commandProcessingErrorCallback);
        }
        job.commandList->clear();
        job.commandList->memory.reset();
        break;
    case JobKind::Invoke:
        if (device_) {
            const ari::OpStatus result = job.function(*device_);
            if (ari::failed(result)) {
                OV_LOGF(Logging::Level::Error, "Other", "Error invoking callback on GPU submission thread: %s",
                        ari::errorCodeToString(result));
            }
        }
        break;
    case JobKind::Trim:
        currentFrameStamp_ = job.frameNumber;
        trimRetiredLists(job.frameNumber);
        break;
    case JobKind::Quit:
    default: {
        {
            std::lock_guard retired(retiredLock_);
            retiredLists_.clear();
        }
        std::lock_guard lock(queueMutex_);
        inFlightLists_.clear();
        device_.reset();
        break;
    }
    }
}

void GPUDeviceSubmission::pushJob(Job job)
{
    {
        std::lock_guard lock(queueMutex_);
        jobs_.push_back(std::move(job));
    }
    queueCondition_.notify_all();
}

void GPUDeviceSubmission::init(const DeviceStartRecord& record)
{
    if (!thread_.started()) {
        doInitJob(record);
        return;
    }
    Job job;
    job.kind = JobKind::Init;
    job.initParameters = record;
    pushJob(std::move(job));
    std::unique_lock lock(queueMutex_);
    queueCondition_.wait(lock, [this] { return jobs_.empty(); });
}

void GPUDeviceSubmission::doInitJob(const DeviceStartRecord& record)
{
    std::unique_ptr<ari::device::Interface> created = factory_(record);
    if (!created) {
        CRITICAL_MSG("Unsupported Graphics API: %s", ari::deviceTypeName(record.api).c_str());
    }
    {
        std::lock_guard lock(queueMutex_);
        device_ = std::move(created);
    }
    ownerThreadId_ = SimpleThread::currentId();
}

bool GPUDeviceSubmission::onOwnerThread() const
{
    return SimpleThread::currentId() == ownerThreadId_;
}

void GPUDeviceSubmission::submit(const char* label, ari::CommandList& list)
{
    if (list.empty()) {
        return;
    }
    if (!thread_.started()) {
        if (device_) {
            device_->processCommandList(label, list, commandProcessingErrorCallback);
        }
        list.clear();
        list.memory.reset();
        return;
    }
    Job job;
    job.kind = JobKind::Submit;
    std::strncpy(job.label, label != nullptr ? label : "", 31);
    {
        std::lock_guard lock(queueMutex_);
        job.commandList = &acquireInFlightList(list);
        jobs_.push_back(std::move(job));
    }
    queueCondition_.notify_all();
}

ari::CommandList& GPUDeviceSubmission::acquireInFlightList(ari::CommandList& list)
{
    const uint64_t largestPage = list.memory.pages.back().size;
    if (!takeRetiredList(largestPage)) {
        inFlightLists_.emplace_back(list.commands.capacity(), largestPage);
    }
    ari::CommandList& target = inFlightLists_.back();
    list.swapContents(target);

    const uint64_t initial = list.memory.initialPageSize;
    if (largestPage == initial || target.memory.usedBytes() > initial) {
        return target;
    }
    // The recording fitted the initial page although a larger one had been
    // added: give the recorder pages of its initial size again.
    if (swapInRetiredList(initial, list)) {
        return target;
    }
    auto& pages = list.memory.pages;
    const auto sized = std::find_if(pages.begin(), pages.end(), [initial](const auto& p) { return p.size == initial; });
    if (sized != pages.end()) {
        sized->swap(pages.front());
        pages.resize(1);
        pages.front().rewind();
    } else {
        pages.clear();
        pages.emplace_back(initial);
        ++list.memory.pagesAdded;
    }
    return target;
}

bool GPUDeviceSubmission::takeRetiredList(uint64_t initialPageSize)
{
    std::lock_guard lock(retiredLock_);
    const auto found = std::find_if(retiredLists_.begin(), retiredLists_.end(), [&](const RetiredList& r) {
        return r.list.memory.initialPageSize == initialPageSize && r.list.commands.empty();
    });
    if (found == retiredLists_.end()) {
        return false;
    }
    std::swap(*found, retiredLists_.back());
    inFlightLists_.push_back(std::move(retiredLists_.back().list));
    retiredLists_.pop_back();
    return true;
}

bool GPUDeviceSubmission::swapInRetiredList(uint64_t initialPageSize, ari::CommandList& list)
{
    std::lock_guard lock(retiredLock_);
    const auto found = std::find_if(retiredLists_.begin(), retiredLists_.end(), [&](const RetiredList& r) {
        return r.list.memory.initialPageSize == initialPageSize && r.list.commands.empty();
    });
    if (found == retiredLists_.end()) {
        return false;
    }
    std::swap(*found, retiredLists_.back());
    retiredLists_.back().list.swapContents(list);
    retiredLists_.pop_back();
    return true;
}

void GPUDeviceSubmission::trimFrame(uint32_t frameNumber)
{
    if (!thread_.started()) {
        trimRetiredLists(frameNumber);
        return;
    }
    Job job;
    job.kind = JobKind::Trim;
    job.frameNumber = frameNumber;
    pushJob(std::move(job));
}

void GPUDeviceSubmission::trimRetiredLists(uint32_t frameNumber)
{
    std::lock_guard lock(retiredLock_);
    for (size_t i = 0; i < retiredLists_.size();) {
        const uint32_t stamp = retiredLists_[i].frameStamp;
        if (frameNumber > stamp && frameNumber - stamp >= retiredListLifetime) {
            std::swap(retiredLists_[i], retiredLists_.back());
            retiredLists_.pop_back();
        } else {
            ++i;
        }
    }
}

void GPUDeviceSubmission::addInvokeCallbackJob(InvokeFunction function, const char* name)
{
    if (!thread_.started() || onOwnerThread()) {
        if (!device_) {
            return;
        }
        const ari::OpStatus result = function(*device_);
        if (ari::failed(result)) {
            OV_LOGF(Logging::Level::Error, "Other", "Error invoking callback on GPU submission thread: %s",
                    ari::errorCodeToString(result));
        }
        return;
    }
    Job job;
    job.kind = JobKind::Invoke;
    job.function = std::move(function);
    job.name = name;
    pushJob(std::move(job));
}

ari::OpStatus GPUDeviceSubmission::invokeAndWait(const InvokeFunction& function, const char* name)
{
    ari::OpStatus status = ari::status::fail;
    addInvokeCallbackJob(
        [&status, &function](ari::device::Interface& device) {
            status = function(device);
            return status;
        },
        name);
    waitUntilIdle();
    return status;
}

bool GPUDeviceSubmission::mayPumpMessages() const
{
    return mayActForMainThread();
}

void GPUDeviceSubmission::pumpMessages()
{
    if (pump_ && mayPumpMessages()) {
        pump_();
    }
}

void GPUDeviceSubmission::waitUntilIdle()
{
    // The owner thread would wait for itself.
    if (!thread_.started() || onOwnerThread()) {
        return;
    }
    std::unique_lock lock(queueMutex_);
    while (!jobs_.empty()) {
        if (pump_ && mayPumpMessages()) {
            // Message handlers may queue work of their own.
            lock.unlock();
            pump_();
            lock.lock();
            if (jobs_.empty()) {
                break;
            }
        }
        queueCondition_.wait_for(lock, waitStep);
    }
}

void GPUDeviceSubmission::waitForHandle(Semaphore& handle)
{
    if (!thread_.started() || !mayPumpMessages()) {
        handle.acquire();
        return;
    }
    while (!handle.try_acquire_for(waitStep)) {
        pumpMessages();
    }
}

void GPUDeviceSubmission::addIdleCallback(std::function<void()> callback)
{
    std::lock_guard lock(queueMutex_);
    idleCallbacks_.push_back(std::move(callback));
}

void GPUDeviceSubmission::setMessagePump(MessagePump pump)
{
    pump_ = std::move(pump);
}

size_t GPUDeviceSubmission::retiredListCount() const
{
    std::lock_guard lock(retiredLock_);
    return retiredLists_.size();
}

std::vector<uint32_t> GPUDeviceSubmission::retiredStamps() const
{
    std::lock_guard lock(retiredLock_);
    std::vector<uint32_t> stamps;
    for (const RetiredList& retired : retiredLists_) {
        stamps.push_back(retired.frameStamp);
    }
    return stamps;
}

void GPUDeviceSubmission::commandProcessingErrorCallback(ari::OpStatus status, const char* message,
                                                         const uint32_t* commandType)
{
    char text[4096];
    int length =
        std::snprintf(text, sizeof text, "ARI command processing experienced an error (%s)\nReported error: %s\n",
                      ari::errorCodeToString(status).c_str(), message != nullptr ? message : "");
    if (commandType != nullptr && length >= 0 && static_cast<size_t>(length) < sizeof text) {
        std::snprintf(text + length, sizeof text - length, "Command type: %s\n", ari::commandTypeName(*commandType));
    }
    if (ari::isDeviceUnusable(status)) {
        OV_LOGF(Logging::Level::Error, "Other", "Critical device error, the device is no longer usable: %s\n", text);
    } else {
        OV_LOGF(Logging::Level::Error, "Other", "%s\n", text);
    }
}

} // namespace Moo
