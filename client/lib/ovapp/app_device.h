#pragma once

// The render device as the application object sees it: started once with
// the application, asked for its state every frame, and told to draw and
// present. The shell below the renderer knows it only through this face;
// the client supplies the implementation over its render context.

#include "ovapp/module.h"

namespace OV {

class AppDevice {
public:
    virtual ~AppDevice() = default;
    // The device start-up; false when the render context or the pipeline
    // could not start (the fatal cases never return).
    virtual bool init() = 0;
    virtual void fini() = 0;
    // Hands the pending work to the device and waits for it.
    virtual void flushAndWait() {}
    // The begin-frame callbacks, then the in-frame mark; the device check
    // (a lost device schedules a reset and yields false).
    virtual bool beginFrame() = 0;
    // Clears the in-frame mark and runs the end-frame callbacks.
    virtual void endFrame() = 0;
    // Whether the world can be drawn at all (a ready camera space on a real
    // device).
    virtual bool canDrawWorld() const = 0;
    virtual void draw(const FrameDescription& description, bool drawWorld) = 0;
    virtual void present() = 0;
};

// A device that starts and draws nothing: the application without a
// renderer.
class NoDevice final : public AppDevice {
public:
    bool init() override { return true; }
    void fini() override {}
    bool beginFrame() override { return true; }
    void endFrame() override {}
    bool canDrawWorld() const override { return false; }
    void draw(const FrameDescription&, bool) override {}
    void present() override {}
};

} // namespace OV
