#include "ovclient/client.h"

#include <chrono>
#include <thread>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "cstdmf/processor_count.h"
#include "ovclient/client_cfg.h"
#include "ovclient/client_settings.h"
#include "ovclient/loading_screen.h"
#include "ovclient/local_preferences.h"
#include "ovclient/main_window_proc.h"
#include "ovclient/personality_start.h"
#include "ovclient/resource_initializer.h"
#include "ovclient/ui_scale.h"
#include "ovclient/url_config.h"
#include "platform/platformmanager/platform_manager.h"
#include "pyscript/script.h"
#include "resmgr/ov_resource.h"
#include "win32/win32.h"

namespace OV {
namespace {

Client* currentClient = nullptr;

// Key codes of the event layer that end the start-up screen together.
constexpr int32_t kKeyF4 = 62;
constexpr int32_t kKeyLeftAlt = 56;
constexpr int32_t kKeyRightAlt = 184;

constexpr double kStartupFrameMs = 1000.0 / 60.0;

// The system metric of a left-handed mouse.
constexpr int kSmSwapButton = 23;

} // namespace

Client::Client(App& app, TaskGroupFactory makeTasks) : app_(app), makeTasks_(std::move(makeTasks))
{
    currentClient = this;
    manyCores_ = Concurrency::physicalCoreCount() > 3;
    initLocalization();
}

Client::~Client()
{
    if (currentClient == this) {
        currentClient = nullptr;
    }
}

Client* Client::instance()
{
    return currentClient;
}

std::unique_ptr<IMainLoopTasks> Client::createMainLoopTasks()
{
    ClientTaskHooks hooks;
    hooks.importPaths = {"scripts/client_common", "scripts/client_components"};
    hooks.init = [] { return importPersonality(); };
    // The entity manager's per-frame step comes with the entities.
    hooks.frame = [](const FrameStatistics&) {};
    return makeTasks_(app_, hooks);
}

bool Client::preInitialize()
{
    if (app_.quitForced.load()) {
        return false;
    }
    events_.setSwapMouseButtons(win32::GetSystemMetrics(kSmSwapButton) != 0);
    const uint8_t drawState = app_.worldDrawState.load();
    if (drawState == 0 || drawState == 1) {
        app_.changeDrawState(1);
    } else if (drawState == 2) {
        app_.changeDrawState(2);
    }
    events_.setInputActive(true);
    return true;
}

bool Client::postInitialize()
{
    if (app_.quitForced.load()) {
        return false;
    }
    const std::string& scriptsConfigPath = scriptsConfigFile();
    const DataSectionPtr scriptsConfig = OVResource::openSection(scriptsConfigPath);
    if (!scriptsConfig) {
        CRITICAL_MSG("App::initPersonality: Could not load scripts config file <%s>!", scriptsConfigPath.c_str());
    }
    startPersonality(scriptsConfig, app_.config(), LocalPreferences::instance().root);
    personalityStarted_ = true;
    return true;
}

namespace {

// The store platform's per-frame work, active or not.
void tickPlatform(const FrameStatistics& stats)
{
    if (platform::PlatformManager* manager = platform::PlatformManager::instance()) {
        if (platform::IPlatform* backend = manager->current()) {
            backend->update(static_cast<double>(stats.gameDt));
        }
    }
}

} // namespace

// The voice events and the camera snapshot come with their subsystems.
void Client::update(const FrameStatistics& stats)
{
    tickPlatform(stats);
}

void Client::updateInactive(const FrameStatistics& stats)
{
    tickPlatform(stats);
}

void Client::updateTime(FrameStatistics& stats)
{
    const uint64_t now = app_.counter();
    stats.dt = static_cast<float>(static_cast<double>(now - stats.lastTimeCounter) /
                                  static_cast<double>(app_.counterFrequency()));
    stats.lastTimeCounter = now;
    stats.gameDt = static_cast<float>(stats.pendingTime + stats.dt);
    stats.pendingTime = 0.0;
    // Without a server or replay connection the game runs at its own speed.
    if (gameSpeedDivisor > 1e-6f) {
        stats.gameDt /= gameSpeedDivisor;
    }
    stats.gameTime += stats.gameDt;
}

void Client::exit()
{
    OV_LOGF(Logging::Level::Info, nullptr, "Quitting app\n");
    win32::PostMessageW(mainWindowHandle(), win32::WM_CLOSE, 0, 0);
}

void Client::drawParams(FrameDescription& description, bool drawWorld)
{
    description = FrameDescription{};
    description.stages = 5;
    description.passMask = kClientPassMask;
    description.mode = drawWorld ? 4 : 5;
    description.clear = 1;
    description.manyCores = manyCores_ ? 1 : 0;
}

void Client::runStartupScreen(const std::atomic<bool>& done)
{
    // No HTML UI on this platform: the loading screen holds no view, and
    // the start-up screen ends with the job.
    loadingScreen_.reset();
    loadingScreen_ = std::make_unique<LoadingScreen>(
        nullptr, events_, LocalPreferences::instance(), LoadingScreenConfig::read(app_.config()),
        LoadingScreenHost::current(), app_.forcePromoFlow, effectiveUiScale(), clientGlobals().offline);
    using Clock = std::chrono::steady_clock;
    while (!done.load()) {
        const auto start = Clock::now();
        if (app_.quitForced.load() && app_.hideWindow()) {
            app_.hideWindow()();
        }
        pumpStartupMessages();
        events_.peekEvents(true);
        const double elapsedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const int sleepMs = static_cast<int>(kStartupFrameMs - elapsedMs);
        if (sleepMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
        }
    }
    if (app_.quitForced.load() && app_.hideWindow()) {
        app_.hideWindow()();
    }
}

void Client::pumpStartupMessages()
{
    win32::MSG msg;
    while (win32::PeekMessageW(&msg, nullptr, 0, 0, win32::PM_REMOVE)) {
        if (msg.message == win32::WM_QUIT) {
            app_.quitForced.exchange(true);
            return;
        }
        win32::DispatchMessageW(&msg);
        if (events_.isKeyDown(kKeyF4) && (events_.isKeyDown(kKeyLeftAlt) || events_.isKeyDown(kKeyRightAlt))) {
            app_.quitForced.exchange(true);
        }
    }
}

void Client::fini()
{
    if (personalityStarted_ && Script::isInitialised() && !Script::isFinalised()) {
        finiPersonality();
    }
}

void Client::postFini()
{
    // The URL table the server selection loaded ends with the client.
    UrlConfig::release();
    if (currentClient == this) {
        currentClient = nullptr;
    }
}

} // namespace OV
