// Orvane.quit, restartGame, forceQuit and setQuitMessageBoxHandler: ending
// the program, and the script hook that confirms a quit.

#include <Python.h>

#include "ovapp/app.h"
#include "ovclient/client.h"
#include "pyscript/py_wrapper.h"
#include "pyscript/script_object.h"

namespace OV {
namespace {

// Asks the script handler given to setQuitMessageBoxHandler before quitting.
class CQuitRequest final : public IQuitRequest {
public:
    explicit CQuitRequest(ScriptObject handler) : handler_(std::move(handler)) {}

    void requestQuit() override
    {
        if (App* app = App::instance()) {
            app->quitPending = true;
        }
    }
    void handleQuit() override { handler_.callFunction(ScriptArgs::none(), ScriptErrorPrint("CQuitRequest")); }

private:
    ScriptObject handler_;
};

void exitClient()
{
    if (Client* client = Client::instance()) {
        client->exit();
    }
}

void quit()
{
    if (App* app = App::instance()) {
        app->restartRequested = false;
    }
    exitClient();
}

void restartGame()
{
    if (App* app = App::instance()) {
        app->restartRequested = true;
    }
    exitClient();
}

void forceQuit()
{
    if (App* app = App::instance()) {
        app->quitForced.exchange(true);
        app->setQuitRequest(nullptr);
    }
}

void setQuitMessageBoxHandler(ScriptObject handler)
{
    if (App* app = App::instance()) {
        app->setQuitRequest(std::make_unique<CQuitRequest>(std::move(handler)));
    }
}

const Script::ModuleFunction<&quit, "quit"> quitLink("Orvane");
const Script::ModuleFunction<&restartGame, "restartGame"> restartGameLink("Orvane");
const Script::ModuleFunction<&forceQuit, "forceQuit"> forceQuitLink("Orvane");
const Script::ModuleFunction<&setQuitMessageBoxHandler, "setQuitMessageBoxHandler"> setQuitMessageBoxHandlerLink(
    "Orvane");

} // namespace
} // namespace OV
