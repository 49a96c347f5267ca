#pragma once

// The client's eleven main-loop tasks in their group order. The script task
// (fourth) starts the interpreter, so the tasks after it may call scripts.

#include <memory>

#include "ovapp/maintasks/engine_tasks.h"
#include "ovapp/maintasks/main_loop_task.h"
#include "ovapp/maintasks/main_loop_tasks.h"
#include "ovapp/maintasks/script_app.h"
#include "ovclient/client.h"

namespace OV {

// Until their subsystems exist, the client's own tasks start, stop and
// update without doing anything.
class NetworkApp final : public MainLoopTask {
public:
    explicit NetworkApp(App&) {}
    void update(const FrameStatistics&) override {}
    std::string name() const override { return "class OV::NetworkApp"; }
};

class ClientSoundApp final : public MainLoopTask {
public:
    void update(const FrameStatistics&) override {}
    std::string name() const override { return "class OV::ClientSoundApp"; }
};

class XMPPChatApp final : public MainLoopTask {
public:
    explicit XMPPChatApp(App&) {}
    void update(const FrameStatistics&) override {}
    std::string name() const override { return "class OV::XMPPChatApp"; }
};

class GuiApp final : public MainLoopTask {
public:
    explicit GuiApp(App&) {}
    void update(const FrameStatistics&) override {}
    std::string name() const override { return "class OV::GuiApp"; }
};

class Pots final : public MainLoopTask {
public:
    void update(const FrameStatistics&) override {}
    std::string name() const override { return "class OV::Pots"; }
};

class ClientCameraApp final : public MainLoopTask {
public:
    explicit ClientCameraApp(App&) {}
    void update(const FrameStatistics&) override {}
    std::string name() const override { return "class OV::ClientCameraApp"; }
};

class WebApp final : public MainLoopTask {
public:
    explicit WebApp(App&) {}
    void update(const FrameStatistics&) override {}
    std::string name() const override { return "class OV::WebApp"; }
};

class DebugApp final : public MainLoopTask {
public:
    explicit DebugApp(App&) {}
    void update(const FrameStatistics&) override {}
    std::string name() const override { return "class OV::DebugApp"; }
};

using ClientTasks = MainLoopTasks<NetworkApp, ClientSoundApp, XMPPChatApp, ScriptApp, CursorApp, GuiApp, Pots, WorldApp,
                                  ClientCameraApp, WebApp, DebugApp>;

// The client's task group, built with the client's hooks; the import paths
// move into the script task.
std::unique_ptr<IMainLoopTasks> makeClientTasks(App& app, ClientTaskHooks& hooks);

} // namespace OV
