#include "pyscript/personality.h"

#include <Python.h>

#include <climits>

#include "cstdmf/log.h"
#include "pyscript/init_time_job.h"
#include "pyscript/script.h"

namespace Personality {

namespace {

PyObject* personalityModule = nullptr;

// Calls onFini when the script system shuts down, as the last fini job, and
// then deletes itself.
class PersonalityFiniTimeJob final : public Script::FiniTimeJob {
public:
    PersonalityFiniTimeJob() : Script::FiniTimeJob(INT_MAX) {}

    void fini() override
    {
        if (personalityModule != nullptr) {
            PyObject* result =
                Script::ask(PyObject_GetAttrString(personalityModule, "onFini"), PyTuple_New(0), "onFini", true);
            Py_XDECREF(result);
            Py_CLEAR(personalityModule);
        }
        delete this;
    }
};

} // namespace

bool import()
{
    if (personalityModule != nullptr) {
        OV_LOGF(Logging::Level::Info, "Script", "Personality::init: Called twice\n");
    } else {
        personalityModule = PyImport_ImportModule(moduleName);
        if (personalityModule == nullptr) {
            OV_LOGF(Logging::Level::Error, "Script", "Personality::import: Failed to import personality module '%s':\n",
                    moduleName);
            PyErr_PrintEx(0);
            return false;
        }
    }
    callOnInit();
    return true;
}

PyObject* module()
{
    Py_XINCREF(personalityModule);
    return personalityModule;
}

void callOnShutdown()
{
    if (!Script::findModule(moduleName)) {
        PyErr_Clear();
        return;
    }
    PyObject* personality = PyImport_ImportModule(moduleName);
    if (personality == nullptr) {
        PyErr_PrintEx(0);
        return;
    }
    PyObject* result = Script::ask(PyObject_GetAttrString(personality, "onShutdown"), PyTuple_New(0), "onShutdown");
    Py_XDECREF(result);
    Py_DECREF(personality);
}

bool callOnInit()
{
    if (personalityModule == nullptr) {
        return true;
    }
    new PersonalityFiniTimeJob;
    PyObject* onInit = PyObject_GetAttrString(personalityModule, "onInit");
    const bool exists = onInit != nullptr;
    PyObject* result = Script::ask(onInit, Py_BuildValue("(O)", Py_False), "onInit", true);
    Py_XDECREF(result);
    return !(exists && result == nullptr);
}

PyObject* getMember(const char* name)
{
    if (personalityModule == nullptr) {
        return nullptr;
    }
    PyObject* member = PyObject_GetAttrString(personalityModule, name);
    if (member == nullptr) {
        PyErr_Clear();
    }
    return member;
}

} // namespace Personality
