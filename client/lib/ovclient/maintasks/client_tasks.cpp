#include "ovclient/maintasks/client_tasks.h"

namespace OV {

std::unique_ptr<IMainLoopTasks> makeClientTasks(App& app, ClientTaskHooks& hooks)
{
    return std::make_unique<ClientTasks>(
        std::make_unique<NetworkApp>(app), std::make_unique<ClientSoundApp>(), std::make_unique<XMPPChatApp>(app),
        std::make_unique<ScriptApp>(app, hooks.importPaths, std::move(hooks.init), std::move(hooks.frame)),
        std::make_unique<CursorApp>(), std::make_unique<GuiApp>(app), std::make_unique<Pots>(),
        std::make_unique<WorldApp>(app), std::make_unique<ClientCameraApp>(app), std::make_unique<WebApp>(app),
        std::make_unique<DebugApp>(app));
}

} // namespace OV
