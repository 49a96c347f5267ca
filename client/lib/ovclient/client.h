#pragma once

// The client module: the game's module of the application object. It
// builds the main-loop tasks, brings up the personality in the start-up job
// while the main thread keeps the window alive, supplies the frame's time
// step and description, and tears the client down in two steps.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ovapp/app.h"
#include "ovapp/maintasks/script_app.h"
#include "ovapp/module.h"
#include "ovclient/client_event_system.h"
#include "ovclient/loading_screen.h"

namespace OV {

// What the client hands to its main-loop tasks.
struct ClientTaskHooks {
    std::vector<std::string> importPaths;
    ScriptApp::InitHook init;
    ScriptApp::FrameHook frame;
};

// Builds the eleven main-loop tasks in their group order; the program wires
// the client's task set in (its tasks sit above this module).
using TaskGroupFactory = std::function<std::unique_ptr<IMainLoopTasks>(App&, ClientTaskHooks&)>;

class Client final : public Module {
public:
    Client(App& app, TaskGroupFactory makeTasks);
    ~Client() override;

    static Client* instance();

    std::unique_ptr<IMainLoopTasks> createMainLoopTasks() override;
    bool preInitialize() override;
    bool postInitialize() override;
    void update(const FrameStatistics& stats) override;
    void fini() override;
    void postFini() override;
    void updateTime(FrameStatistics& stats) override;
    void updateInactive(const FrameStatistics& stats) override;
    // Logs "Quitting app" and posts WM_CLOSE to the main window; the
    // window procedure decides what the close does.
    void exit() override;
    void drawParams(FrameDescription& description, bool drawWorld) override;
    void runStartupScreen(const std::atomic<bool>& done) override;
    FrameEvents* eventSystem() override { return &events_; }

    ClientEventSystem& events() { return events_; }
    bool personalityStarted() const { return personalityStarted_; }

    float gameSpeedDivisor = 1.f;

private:
    void pumpStartupMessages();

    ClientEventSystem events_;
    std::unique_ptr<LoadingScreen> loadingScreen_;
    App& app_;
    TaskGroupFactory makeTasks_;
    bool manyCores_ = false;
    bool personalityStarted_ = false;
};

// The game's pass mask of a frame description.
inline constexpr uint32_t kClientPassMask = 0x5081F;

} // namespace OV
