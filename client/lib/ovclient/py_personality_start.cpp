#include <Python.h>

#include "ovclient/device_app.h"
#include "ovclient/personality_start.h"
#include "pyscript/personality.h"
#include "pyscript/py_data_section.h"
#include "pyscript/script_object.h"

namespace OV {

bool importPersonality()
{
    if (!Personality::import()) {
        criticalInitError("App::initPersonality: Could not load personality module <%s>!", Personality::moduleName);
    }
    return true;
}

void startPersonality(const DataSectionPtr& scriptsConfig, const DataSectionPtr& engineConfig,
                      const DataSectionPtr& preferences)
{
    const ScriptObject personality = ScriptObject::steal(Personality::module());
    if (!personality) {
        return;
    }
    PyObject* args = PyTuple_New(4);
    PyTuple_SET_ITEM(args, 0, Script::wrapSection(scriptsConfig));
    PyTuple_SET_ITEM(args, 1, Script::wrapSection(engineConfig));
    PyTuple_SET_ITEM(args, 2, Script::wrapSection(preferences));
    Py_INCREF(Py_None);
    PyTuple_SET_ITEM(args, 3, Py_None);
    personality.callMethod("init", ScriptArgs::steal(args), ScriptErrorPrint("App::initPersonality: "));

    char statement[256] = {};
    std::snprintf(statement, sizeof(statement), "import %s", Personality::moduleName);
    PyRun_SimpleString(statement);

    personality.callMethod("start", ScriptArgs::none(), ScriptErrorPrint("App::init (start personality): "));
}

void finiPersonality()
{
    const ScriptObject personality = ScriptObject::steal(Personality::module());
    if (personality) {
        personality.callMethod("fini", ScriptArgs::none(), ScriptErrorPrint("ClientApp::~ClientApp: "));
    }
}

} // namespace OV
