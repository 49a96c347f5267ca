#pragma once

// The device start-up of the client: the render context and its device,
// the window's first placement, the frame limit and the sound start; and
// the frame's device steps as the application object asks for them.

#include <functional>

#include "ovapp/app.h"
#include "ovapp/app_device.h"
#include "ovclient/local_preferences.h"
#include "windowing/rect.h"

namespace OV {

namespace Windowing {
class WindowController;
}

// The display gamma the render context takes: the stored value held to
// [0.7, 1.8].
float deviceGamma(float userGamma);

// The windowed client position: a stored position, or (when either
// coordinate is unset) the size centred in the work area.
void centreUnsetWindowedPosition(DevicePreferences& preferences, const Render::Rect& workArea);

// The windowed client rectangle at the stored position, never smaller than
// 1280 x 720.
Render::Rect windowedClientRect(const DevicePreferences& preferences);

class DeviceApp final : public AppDevice {
public:
    // `createDevice` replaces the device creation (tests); empty: the render
    // context's own.
    DeviceApp(App& app, Windowing::WindowController& controller, LocalPreferences& preferences,
              std::function<bool()> createDevice = {});

    bool init() override;
    void fini() override;
    void flushAndWait() override;
    bool beginFrame() override;
    void endFrame() override;
    bool canDrawWorld() const override { return false; }
    void draw(const FrameDescription& description, bool drawWorld) override;
    void present() override;

private:
    bool createDevice();
    void placeWindow();

    App& app_;
    Windowing::WindowController& controller_;
    LocalPreferences& preferences_;
    std::function<bool()> createDeviceOverride_;
    bool contextCreated_ = false;
};

// The fatal exit of a start-up step, printf-style, at most 1023 characters.
[[noreturn]] void criticalInitError(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace OV
