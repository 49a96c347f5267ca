// Pickled values from outside: any bytes give a value or a stand-in, never a
// crash. The oracle aborts when an unpickle
// - is handed a global that is not one of the objects listed below (the
//   unpickler calls nothing it was not handed),
// - changes the modules whose names a pickle may use,
// - makes the interpreter import a module, or
// - allocates far more than a bounded multiple of its input.

#include <Python.h>
#include <sanitizer/allocator_interface.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "pyscript/pickler.h"
#include "pyscript/script_host.h"

namespace {

std::set<PyObject*> allowedObjects;
PyObject* watchedModules = nullptr;
PyObject* snapshotOfModules = nullptr;

// Bytes allocated during the current unpickle, and their bound.
bool tracking = false;
size_t allocated = 0;
size_t allocationBound = 0;

void stop(const char* what)
{
    std::fprintf(stderr, "unpickle oracle: %s\n", what);
    std::abort();
}

void onMalloc(const volatile void*, size_t size)
{
    if (!tracking) {
        return;
    }
    allocated += size;
    if (allocated > allocationBound) {
        tracking = false;
        static const char text[] = "unpickle oracle: allocation far beyond the input\n";
        (void)!::write(2, text, sizeof text - 1);
        std::abort();
    }
}

void onFree(const volatile void*) {}

void observe(const char*, const char*, PyObject* found)
{
    if (allowedObjects.count(found) == 0) {
        stop("handed a global outside the allowed set");
    }
}

// Identity snapshot of the watched modules' dictionaries.
PyObject* snapshot()
{
    return PyObject_CallFunction(PyDict_GetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), "_snapshot"),
                                 const_cast<char*>("(O)"), watchedModules);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/ov_fuzz_XXXXXX";
    const std::filesystem::path root = ::mkdtemp(pattern);
    std::ofstream(root / "ov_site.py") << "import Math\n";
    static Script::ScriptHost host([] { return 0.0; });
    if (!host.init({root.string()}, "fuzz")) {
        stop("the interpreter did not start");
    }
    std::filesystem::remove_all(root);
    PyImport_AddModule("_OVp");
    // Everything the allowed globals need is imported by now; any import
    // from here on comes from a pickle.
    if (PyRun_SimpleString("import __builtin__, sys, types, Math, _OVp\n"
                           "_allowed = set(sys.modules)\n"
                           "_import = __builtin__.__import__\n"
                           "def _guard(name, *args):\n"
                           "    if name not in _allowed:\n"
                           "        sys.stdout.write('import of %s\\n' % name)\n"
                           "        __import__('os').abort()\n"
                           "    return _import(name, *args)\n"
                           "__builtin__.__import__ = _guard\n"
                           "_objects = [Math.Vector2, Math.Vector3, Math.Vector4, Math.Matrix, complex, set,\n"
                           "            frozenset, bytearray]\n"
                           "_objects += [v for v in vars(_OVp).values() if type(v) is types.BuiltinFunctionType]\n"
                           "_watched = (_OVp, Math, __builtin__)\n"
                           "def _snapshot(modules):\n"
                           "    return [sorted((k, id(v)) for k, v in vars(m).items()) for m in modules]\n") != 0) {
        stop("the oracle's set-up failed");
    }
    PyObject* main = PyModule_GetDict(PyImport_AddModule("__main__"));
    PyObject* objects = PyDict_GetItemString(main, "_objects");
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(objects); ++i) {
        allowedObjects.insert(PyList_GET_ITEM(objects, i));
    }
    watchedModules = PyDict_GetItemString(main, "_watched");
    snapshotOfModules = snapshot();
    if (snapshotOfModules == nullptr) {
        stop("no snapshot of the watched modules");
    }
    Pickler::observeGlobals(&observe);
    __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    allocated = 0;
    allocationBound = (size_t(16) << 20) + 1024 * size;
    tracking = true;
    PyObject* value = Pickler::unpickle(bytes);
    tracking = false;
    Py_DECREF(value);
    PyErr_Clear();

    PyObject* now = snapshot();
    if (now == nullptr || PyObject_RichCompareBool(now, snapshotOfModules, Py_EQ) != 1) {
        stop("a module a pickle may name has changed");
    }
    Py_DECREF(now);
    return 0;
}
