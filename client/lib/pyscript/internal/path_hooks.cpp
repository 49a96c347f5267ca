#include <Python.h>

#include <cstdlib>

#include "pyscript/internal/builtin_modules.h"

namespace Script::internal {

namespace {

void verbose(const char* text)
{
    if (Py_VerboseFlag) {
        PySys_WriteStderr("%s", text);
    }
}

[[noreturn]] void hooksFailed()
{
    Py_FatalError("initializing sys.meta_path, sys.path_hooks, path_importer_cache, or NullImporter failed");
    std::abort();
}

} // namespace

void installPathHooks()
{
    // The interpreter made sys.meta_path, sys.path_importer_cache and
    // sys.path_hooks (with the zip importer first) while it started.
    PyObject* hooks = PySys_GetObject(const_cast<char*>("path_hooks"));
    if (hooks == nullptr || !PyList_Check(hooks) || PySys_GetObject(const_cast<char*>("meta_path")) == nullptr ||
        PySys_GetObject(const_cast<char*>("path_importer_cache")) == nullptr) {
        hooksFailed();
    }
    verbose("# installing ovimport hook\n");
    PyObject* module = PyImport_ImportModule("ovimport");
    if (module == nullptr) {
        PyErr_Clear();
        verbose("# can't import ovimport\n");
        return;
    }
    PyObject* importer = PyObject_GetAttrString(module, "ovimporter");
    Py_DECREF(module);
    if (importer == nullptr) {
        PyErr_Clear();
        verbose("# can't import ovimport.ovimporter\n");
        return;
    }
    if (PyList_Append(hooks, importer) < 0) {
        hooksFailed();
    }
    Py_DECREF(importer);
    verbose("# installed ovimport hook\n");
}

} // namespace Script::internal
