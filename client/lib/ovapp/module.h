#pragma once

// What the application object drives: the pluggable module (the client
// implements it) and the group of main-loop tasks the module builds.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "ovapp/frame_statistics.h"

namespace OV {

// The render pipeline's description of one frame, as the module fills it.
struct FrameDescription {
    void (*overlay)(void* context, int stage) = nullptr;
    uint32_t stages = 0;
    uint32_t passMask = 0;
    uint32_t reserved = 0;
    uint32_t mode = 0;
    uint8_t clear = 0;
    uint8_t manyCores = 0;
};

// The module's input events as the frame sees them.
class FrameEvents {
public:
    virtual ~FrameEvents() = default;
    // Dispatches the queued events and empties the queue.
    virtual void process() = 0;
    // Offers the not yet handled events to the interface layer and keeps
    // the queue.
    virtual void peek() = 0;
    virtual bool hasInputFocus() const = 0;
    // Appends the focus-lost record (kind 3, value 0) to the queue.
    virtual void queueFocusLost() = 0;
    // Clears the focus flag, releases every key (queueing nothing, as the
    // flag is clear) and empties the queue.
    virtual void dropFocusAndKeys() = 0;
};

// The main-loop tasks as one group: init in order (asking the abort check
// before each), per-frame calls in order, fini in reverse.
class IMainLoopTasks {
public:
    virtual ~IMainLoopTasks() = default;
    virtual bool init(const std::function<bool()>& abortCheck) = 0;
    virtual void fini() = 0;
    virtual void waitTick(float seconds) = 0;
    virtual void update(const FrameStatistics& stats) = 0;
    virtual void updateInactive(const FrameStatistics& stats) = 0;
    virtual bool isInitialised() const = 0;
};

class Module {
public:
    virtual ~Module() = default;
    virtual std::unique_ptr<IMainLoopTasks> createMainLoopTasks() = 0;
    virtual bool preInitialize() = 0;
    virtual bool postInitialize() = 0;
    virtual void update(const FrameStatistics& stats) = 0;
    virtual void postUpdate(const FrameStatistics&) {}
    virtual void fini() = 0;
    virtual void postFini() = 0;
    virtual void updateTime(FrameStatistics& stats) = 0;
    virtual void beginUIDraw() {}
    virtual void updateInactive(const FrameStatistics& stats) = 0;
    virtual void exit() = 0;
    virtual bool isUpdateAllowed() { return true; }
    virtual void drawParams(FrameDescription& description, bool drawWorld) = 0;
    // Runs on the main thread while the start-up job runs; returns once
    // `done` is set (and the start-up may go on) or a quit was forced.
    virtual void runStartupScreen(const std::atomic<bool>& done) = 0;
    // The module's event system; null while it has none.
    virtual FrameEvents* eventSystem() { return nullptr; }
    virtual void frameHook(int64_t) {}
    virtual int64_t initFrameHook(int32_t) { return -1; }
    virtual void onRecreateDevice() {}
};

} // namespace OV
