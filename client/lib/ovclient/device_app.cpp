#include "ovclient/device_app.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "cstdmf/string_conversion.h"
#include "locale/translator.h"
#include "moo/render_context.h"
#include "ovclient/graphics_presets.h"
#include "win32/win32.h"
#include "windowing/window_controller.h"

namespace OV {
namespace {

constexpr int32_t kMinWidth = 1280;
constexpr int32_t kMinHeight = 720;

// The render device on this platform (PLATFORM.md): the null device.
constexpr ari::GraphicsAPI kGraphicsApi = ari::GraphicsAPI::Null;

} // namespace

float deviceGamma(float userGamma)
{
    return std::clamp(userGamma, 0.7f, 1.8f);
}

void centreUnsetWindowedPosition(DevicePreferences& preferences, const Render::Rect& workArea)
{
    if (preferences.windowedPositionX != DevicePreferences::kUnset &&
        preferences.windowedPositionY != DevicePreferences::kUnset) {
        return;
    }
    preferences.windowedPositionX = workArea.left + (workArea.right - preferences.windowedWidth - workArea.left) / 2;
    preferences.windowedPositionY = workArea.top + (workArea.bottom - preferences.windowedHeight - workArea.top) / 2;
}

Render::Rect windowedClientRect(const DevicePreferences& preferences)
{
    const int32_t left = preferences.windowedPositionX;
    const int32_t top = preferences.windowedPositionY;
    return {left, top, left + std::max(preferences.windowedWidth, kMinWidth),
            top + std::max(preferences.windowedHeight, kMinHeight)};
}

void criticalInitError(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    CRITICAL_MSG("%s", text);
}

DeviceApp::DeviceApp(App& app, Windowing::WindowController& controller, LocalPreferences& preferences,
                     std::function<bool()> createDevice)
    : app_(app), controller_(controller), preferences_(preferences), createDeviceOverride_(std::move(createDevice))
{
}

bool DeviceApp::init()
{
    if (app_.quitForced.load()) {
        return false;
    }
    const DataSectionPtr& config = app_.config();
    Moo::disableRenderThread = config ? !config->readBool("renderer/useAsyncRenderThread", true) : false;
    contextCreated_ = true;
    if (!Moo::RenderContext::create(kGraphicsApi, controller_,
                                    preferences_.root->openSection("scriptsPreferences/renderer"))) {
        // The render context has said why.
        return false;
    }
    DevicePreferences& device = preferences_.device;
    if (device.monitorIndex < 0 || device.monitorIndex >= controller_.monitorTracker().monitorCount()) {
        device.monitorIndex = device.monitorIndexDefault;
    }
    // The options of the preset chosen last time; the user's own
    // combination is already what the settings were loaded with.
    if (preferences_.graphicsPreset != kUserPreset) {
        setPreferredPreset(preferences_.graphicsPreset);
    }
    placeWindow();
    const bool ok = createDevice();
    OV_LOGF(Logging::Level::Info, "DeviceApp", "DeviceApp: device creation with %s %s\n",
            ari::deviceTypeName(kGraphicsApi).c_str(), ok ? "SUCCEEDED" : "FAILED");
    if (!ok) {
        std::u16string text;
        ov_utf8ToWideString(Locale::translate("IDS_INITIALIZATION_FAILED_SYSTEM_REQUIREMENTS_MISMATCH"), text);
        win32::MessageBoxW(nullptr, text, u"Error", 0);
        CRITICAL_MSG("DeviceApp: device creation failed.\n");
    }
    app_.setFPSLimit(preferences_.maxFrameRate);
    // The sound kit is not on this platform: the sound system starts and
    // plays nothing.
    OV_LOGF(Logging::Level::Notice, "DeviceApp", "Sound: the client runs without sound\n");
    return true;
}

void DeviceApp::placeWindow()
{
    DevicePreferences& device = preferences_.device;
    const auto& tracker = controller_.monitorTracker();
    if (tracker.hasMonitor(device.monitorIndex)) {
        centreUnsetWindowedPosition(device, tracker.monitor(device.monitorIndex).workArea);
    }
    controller_.setWindowedPlacement(windowedClientRect(device));
}

bool DeviceApp::createDevice()
{
    Moo::RenderContext* context = Moo::RenderContext::instance();
    context->gamma = deviceGamma(preferences_.device.userGamma);
    if (createDeviceOverride_) {
        return createDeviceOverride_();
    }
    const ari::AdapterInfo* adapter = context->device() ? context->device()->adapterInfo(0) : nullptr;
    if (adapter == nullptr || adapter->modes.empty()) {
        return false;
    }
    const ari::AdapterDisplayMode& first = adapter->modes[0];
    const Windowing::DisplayMode mode{first.width, first.height, first.refreshRate, first.format};
    return context->createDevice(0, mode, Windowing::WindowMode::WINDOWED);
}

void DeviceApp::flushAndWait()
{
    if (Moo::RenderContext* context = Moo::RenderContext::instance()) {
        context->submitImmediateCommandListAndWait();
    }
}

bool DeviceApp::beginFrame()
{
    Moo::RenderContext* context = Moo::RenderContext::instance();
    if (context == nullptr) {
        return false;
    }
    context->inFrame = true;
    return context->checkDevice();
}

void DeviceApp::endFrame()
{
    if (Moo::RenderContext* context = Moo::RenderContext::instance()) {
        context->inFrame = false;
    }
}

void DeviceApp::draw(const FrameDescription&, bool)
{
    // The render pipeline that draws a frame comes with its own subsystem;
    // until then a frame is begun and ended on the device.
    if (Moo::RenderContext* context = Moo::RenderContext::instance()) {
        context->beginScene();
        context->endScene();
    }
}

void DeviceApp::present()
{
    if (Moo::RenderContext* context = Moo::RenderContext::instance()) {
        context->present();
    }
}

void DeviceApp::fini()
{
    if (contextCreated_) {
        Moo::RenderContext::destroy();
        contextCreated_ = false;
    }
}

} // namespace OV
