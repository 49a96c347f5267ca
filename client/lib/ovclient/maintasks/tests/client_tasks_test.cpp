#include "ovclient/maintasks/client_tasks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

TEST(ClientTasks, TheElevenTasksInTheirGroupOrder)
{
    App app(AppOptions{}, "client", DataSectionPtr(),
            [](App& owner) { return std::make_unique<Client>(owner, TaskGroupFactory(&makeClientTasks)); });
    ClientTaskHooks hooks;
    hooks.importPaths = {"scripts/client_common", "scripts/client_components"};
    hooks.frame = [](const FrameStatistics&) {};
    auto group = makeClientTasks(app, hooks);
    EXPECT_TRUE(hooks.importPaths.empty()) << "the paths move into the script task";
    auto& tasks = static_cast<ClientTasks&>(*group);
    std::vector<std::string> names;
    for (size_t i = 0; i < ClientTasks::kCount; ++i) {
        names.push_back(tasks.task(i).name());
    }
    EXPECT_THAT(names, ::testing::ElementsAre("class OV::NetworkApp", "class OV::ClientSoundApp",
                                              "class OV::XMPPChatApp", "class OV::ScriptApp", "class OV::CursorApp",
                                              "class OV::GuiApp", "class OV::Pots", "class OV::WorldApp",
                                              "class OV::ClientCameraApp", "class OV::WebApp", "class OV::DebugApp"));
}

} // namespace
} // namespace OV
