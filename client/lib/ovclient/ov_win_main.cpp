#include "ovclient/ov_win_main.h"

#include <unistd.h>

#include <cstdio>

#include <memory>
#include <string>
#include <vector>

#include "cstdmf/assertion_report.h"
#include "cstdmf/build_info.h"
#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "cstdmf/python_file_logger.h"
#include "cstdmf/string_conversion.h"
#include "cstdmf/task_system.h"
#include "input/event_converter.h"
#include "locale/translator.h"
#include "moo/render_context.h"
#include "ovapp/app.h"
#include "ovclient/client.h"
#include "ovclient/client_cfg.h"
#include "ovclient/crash_report_client.h"
#include "ovclient/device_app.h"
#include "ovclient/local_preferences.h"
#include "ovclient/main_window_proc.h"
#include "ovclient/platform_startup.h"
#include "ovclient/resource_initializer.h"
#include "ovclient/server_selection.h"
#include "pyscript/script.h"
#include "pyscript/script_thread.h"
#include "resmgr/data_section_census.h"
#include "resmgr/ov_resource.h"
#include "win32/win32.h"
#include "windowing/win32_window.h"
#include "windowing/window_controller.h"
#include "zuCore/assert.h"

namespace OV {
namespace {

// Installs the core library's assertion handler for the life of OVWinMain.
class AssertionHandlerScope {
public:
    AssertionHandlerScope() { ZU::assertionHandler = &reportAssertion; }
    ~AssertionHandlerScope() { ZU::assertionHandler = nullptr; }
    AssertionHandlerScope(const AssertionHandlerScope&) = delete;
    AssertionHandlerScope& operator=(const AssertionHandlerScope&) = delete;
};

// The task queues and the timer queue run from here until OVWinMain leaves,
// whichever way it leaves.
class TaskManagerScope {
public:
    TaskManagerScope() { Concurrency::initTaskManager(); }
    ~TaskManagerScope() { Concurrency::finiTaskManager(); }
    TaskManagerScope(const TaskManagerScope&) = delete;
    TaskManagerScope& operator=(const TaskManagerScope&) = delete;
};

// The resource manager from the mounting of the resource paths to shutdown.
class ResourcesScope {
public:
    explicit ResourcesScope(const AppOptions& options) { OVResource::init(options.resPaths, options.safeMode); }
    ~ResourcesScope()
    {
        // Sections released after this find no census to leave.
        DSCStuff::deleteInstance();
        OVResource::fini();
    }
    ResourcesScope(const ResourcesScope&) = delete;
    ResourcesScope& operator=(const ResourcesScope&) = delete;
};

// The script paths resolve through the mounted resource tree for as long as
// the interpreter may run (the script task starts and stops it).
class ScriptPathsScope {
public:
    ScriptPathsScope()
    {
        Script::setPathResolver(
            [](std::string& path) { return static_cast<Script::FileKind>(OVResource::resolveToAbsolutePath(path)); });
    }
    ~ScriptPathsScope() { Script::setPathResolver({}); }
    ScriptPathsScope(const ScriptPathsScope&) = delete;
    ScriptPathsScope& operator=(const ScriptPathsScope&) = delete;
};

// The window objects, from before the window exists to the end of the
// program: the window procedure reaches them through the main window's parts.
class WindowObjectsScope {
public:
    WindowObjectsScope()
        : window_(std::make_unique<Windowing::Win32Window>()),
          controller_(Windowing::WindowController::create(*window_))
    {
        mainWindowParts().window = window_.get();
        mainWindowParts().controller = controller_.get();
    }
    ~WindowObjectsScope()
    {
        mainWindowParts() = {};
        mainWindowHandle() = nullptr;
        controller_.reset();
        window_.reset();
    }
    WindowObjectsScope(const WindowObjectsScope&) = delete;
    WindowObjectsScope& operator=(const WindowObjectsScope&) = delete;

    Windowing::Win32Window& window() { return *window_; }
    Windowing::WindowController& controller() { return *controller_; }

private:
    std::unique_ptr<Windowing::Win32Window> window_;
    std::unique_ptr<Windowing::WindowController> controller_;
};

// The application object from its construction to its fini.
class AppScope {
public:
    template <typename... Args>
    explicit AppScope(Args&&... args) : app_(std::forward<Args>(args)...)
    {
    }
    ~AppScope()
    {
        if (app_.state != 2) {
            app_.fini();
        }
    }
    AppScope(const AppScope&) = delete;
    AppScope& operator=(const AppScope&) = delete;
    App& operator*() { return app_; }
    App* operator->() { return &app_; }

private:
    App app_;
};

// What the input converter asks of the device and the window.
class InputContextOverDevice final : public os::InputContext {
public:
    explicit InputContextOverDevice(Windowing::WindowController& controller) : controller_(controller) {}
    bool renderDeviceReady() const override
    {
        const Moo::RenderContext* context = Moo::RenderContext::instance();
        return context != nullptr && context->deviceReady();
    }
    int32_t renderWidth() const override { return controller_.clientRect().width(); }
    int32_t renderHeight() const override { return controller_.clientRect().height(); }
    bool windowAcceptsInput() const override { return controller_.active(); }

private:
    Windowing::WindowController& controller_;
};

// The converter of the client's window messages into its input events,
// published for the window procedure while it lives.
class EventConverterScope {
public:
    EventConverterScope(EventSystem& events, Windowing::WindowController& controller)
        : context_(controller), converter_(events, context_)
    {
        mainWindowParts().converter = &converter_;
    }
    ~EventConverterScope() { mainWindowParts().converter = nullptr; }
    EventConverterScope(const EventConverterScope&) = delete;
    EventConverterScope& operator=(const EventConverterScope&) = delete;

private:
    InputContextOverDevice context_;
    os::EventConverter converter_;
};

constexpr uint32_t kMainWindowStyle = win32::WS_OVERLAPPEDWINDOW | win32::WS_CLIPSIBLINGS;
constexpr uint64_t kKeepAliveTimer = 1234;

bool registerWindowClass()
{
    win32::WNDCLASSW windowClass;
    windowClass.lpfnWndProc = &mainWindowProc;
    windowClass.className = u"App";
    return win32::RegisterClassW(windowClass);
}

// The initial window: the stored windowed rectangle, centred on the primary
// monitor's work area while no position is stored, framed for its style.
win32::HWND createMainWindow(Windowing::Win32Window& window)
{
    DevicePreferences& device = LocalPreferences::instance().device;
    win32::MONITORINFOEXW primary;
    primary.cbSize = sizeof(primary);
    win32::GetMonitorInfoW(win32::MonitorFromPoint({0, 0}, win32::MONITOR_DEFAULTTOPRIMARY), &primary);
    centreUnsetWindowedPosition(device,
                                {primary.rcWork.left, primary.rcWork.top, primary.rcWork.right, primary.rcWork.bottom});
    Render::Rect rect{device.windowedPositionX, device.windowedPositionY,
                      device.windowedPositionX + device.windowedWidth,
                      device.windowedPositionY + device.windowedHeight};
    const win32::RECT query{rect.left, rect.top, rect.right, rect.bottom};
    Windowing::adjustClientRectForMonitorDpi(rect, kMainWindowStyle, win32::WS_EX_WINDOWEDGE,
                                             win32::MonitorFromRect(&query, win32::MONITOR_DEFAULTTONEAREST));
    std::u16string title;
    ov_utf8ToWideString(BuildInfo::productName(), title);
    const win32::HWND hwnd =
        win32::CreateWindowExW(0, u"App", title, kMainWindowStyle, rect.left, rect.top, rect.width(), rect.height());
    if (hwnd == nullptr) {
        CRITICAL_MSG("Failed to create window.");
    }
    mainWindowHandle() = hwnd;
    window.setHandle(hwnd);
    window.setShowCommand(win32::SW_SHOWNORMAL);
    window.createdEvent.raise(window, 0);
    return hwnd;
}

// A replay named on the command line must come from this client version,
// its last component aside. Until replays can be read, a replay file counts
// as another version.
bool replayIsIncompatible(const ClientCfg& cfg)
{
    return cfg.replayFile.has_value();
}

// A start that fails tells whoever started the client, in one line on
// standard error, what failed and where the log is.
void reportStartFailure(const std::string& what, const std::string& logFilePath)
{
    if (logFilePath.empty()) {
        std::fprintf(stderr, "seaclient: %s (no log was written)\n", what.c_str());
    } else {
        std::fprintf(stderr, "seaclient: %s; see %s\n", what.c_str(), logFilePath.c_str());
    }
}

void showError(const char* key)
{
    std::u16string text;
    ov_utf8ToWideString(Locale::translate(key), text);
    win32::MessageBoxW(nullptr, text, u"Error", 0);
}

// Starts the program again with the arguments it was started with.
void restartProgram(int argc, const char* const* argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        args.push_back(const_cast<char*>(argv[i]));
    }
    args.push_back(nullptr);
    // The new program opens the log again: this one closes it first, as an
    // ending program does.
    PythonFileLogger::resetCache();
    execv("/proc/self/exe", args.data());
    OV_LOGF(Logging::Level::Error, "App", "The client could not start itself again\n");
}

// The main window's messages, and a frame whenever none waits. The loop ends
// only on quitForced; the exit code is that of the last WM_QUIT taken, 0
// when none was.
int runMessageLoop(App& app, const Windowing::WindowController& controller, win32::HWND hwnd)
{
    int exitCode = 0;
    while (!app.quitForced.load()) {
        win32::MSG msg;
        if (win32::PeekMessageW(&msg, nullptr, 0, 0, win32::PM_REMOVE)) {
            if (msg.message == win32::WM_QUIT) {
                exitCode = static_cast<int>(msg.wParam);
            }
            win32::DispatchMessageW(&msg);
        } else {
            app.update(controller.active() && !win32::IsIconic(hwnd));
        }
    }
    return exitCode;
}

// The client's run; `restart` says whether it asked to be started again.
int runClient(int argc, const char* const* argv, const TaskGroupFactory& makeTasks, bool& restart)
{
    if (!registerWindowClass()) {
        return 0;
    }
    ClientCfg cfg;
    {
        // A command line that does not parse never stops start-up: what was
        // bound so far stands, and the parser's messages are dropped.
        char messages[16384] = {};
        ZU::StringBuilder messageBuilder(messages, sizeof(messages));
        parseCommandLine(cfg, argc, argv, messageBuilder);
    }
    const AssertionHandlerScope assertionHandler;
    applyClientCfg(cfg);
    // The store platform: refused hosts, then the manager and its start gate.
    if (refuseUnsupportedHost()) {
        return 0;
    }
    PlatformScope platform(cfg.appType);
    if (platform.shouldTerminate()) {
        reportStartFailure("another client is already running", {});
        return -1;
    }
    WindowObjectsScope windows;
    const TaskManagerScope taskManager;

    const ResourcesScope resources(cfg.options);
    const DataSectionPtr config = OVResourceInitializer(cfg.options).initConfig();
    platform.init(config);
    // No server chosen (a cancelled or failed login dialog) ends the start
    // quietly.
    if (!selectServer(config, "", false, true)) {
        return 0;
    }
    // The crash-report client stays off where the store handles crashes.
    const PYX::Client::Scope crashReports(platform.runsPackagedStore() ? DataSectionPtr() : config);
    // The crash reports name the realms and the installation the platform decided.
    const auto realms = platform.realmInfo();
    PYX::Client::setRealmInfo(realms.clientRealm, realms.accountRealm, realms.installationId);
    const ScriptPathsScope scriptPaths;

    AppScope app(
        cfg.options, "client", config, [&makeTasks](App& owner) { return std::make_unique<Client>(owner, makeTasks); },
        [&windows](App& owner) {
            return std::make_unique<DeviceApp>(owner, windows.controller(), LocalPreferences::instance());
        });
    if (replayIsIncompatible(cfg)) {
        showError("IDS_INCOMPATIBLE_REPLAY_VERSION");
        reportStartFailure("the replay " + *cfg.replayFile + " is of another client version", app->logFilePath());
        return -1;
    }
    const EventConverterScope converter(Client::instance()->events(), windows.controller());
    const win32::HWND hwnd = createMainWindow(windows.window());
    os::subscribeOnRawMessages(hwnd);
    // Ctrl+C and a service manager's stop close the window like its close
    // button.
    win32::installCloseSignals();
    const auto hideWindow = [hwnd] { win32::ShowWindow(hwnd, win32::SW_HIDE); };
    if (!app->init(hideWindow)) {
        app->quitForced.exchange(true);
    }
    platform.postInit(config);
    win32::SetTimer(hwnd, kKeepAliveTimer, 1000);

    int exitCode = runMessageLoop(*app, windows.controller(), hwnd);

    if (Script::isInitialised() && !Script::isFinalised()) {
        Script::acquireThreadState();
    }
    restart = app->restartRequested;
    if (!restart) {
        hideWindow();
    }
    if (app->startupFailed) {
        reportStartFailure("the start failed: " + app->startupFailure(), app->logFilePath());
        exitCode = 1;
    }
    app->fini();
    return exitCode;
}

} // namespace

int OVWinMain(int argc, const char* const* argv, const TaskGroupFactory& makeTasks)
{
    bool restart = false;
    const int exitCode = runClient(argc, argv, makeTasks, restart);
    // Everything is released, the instance marker too, before the program
    // starts again.
    if (restart) {
        restartProgram(argc, argv);
    }
    return exitCode;
}

} // namespace OV
