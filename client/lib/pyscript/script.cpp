#include "pyscript/script.h"

#include <Python.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "cstdmf/log.h"
#include "cstdmf/smart_pointer.h"
#include "cstdmf/wait_hooks.h"
#include "pyscript/init_time_job.h"
#include "pyscript/internal/builtin_modules.h"
#include "pyscript/pickler.h"
#include "pyscript/py_output_writer.h"
#include "pyscript/script_thread.h"

namespace Script {

namespace {

bool initialised = false;
bool finalised = false;
bool started = false;
PyObject* profiler = nullptr;
PyObject* moduleSnapshot = nullptr;

PathResolver& pathResolver()
{
    static PathResolver resolver;
    return resolver;
}

bool isNativeAbsolute(const std::string& path)
{
    return (path.size() > 1 && path[1] == ':') || (!path.empty() && (path[0] == '/' || path[0] == '\\'));
}

FileKind resolveToAbsolutePath(std::string& path)
{
    if (isNativeAbsolute(path)) {
        return nativeFileKind(path);
    }
    if (!pathResolver()) {
        return FileKind::Absent;
    }
    return pathResolver()(path);
}

// The caller's paths without repeats, then the packed scripts of the
// resource tree: "<absolute path of scripts.zip>/scripts", which the zip
// importer reads as the folder "scripts" inside the archive (or inside a
// directory of that name in an unpacked tree).
std::vector<std::string> buildPathList(const std::vector<std::string>& paths)
{
    std::vector<std::string> list;
    const auto addUnique = [&list](const std::string& path) {
        if (std::find(list.begin(), list.end(), path) == list.end()) {
            list.push_back(path);
        }
    };
    for (const std::string& path : paths) {
        addUnique(path);
    }
    std::string archive = "scripts.zip";
    const FileKind kind = resolveToAbsolutePath(archive);
    if (kind != FileKind::Absent) {
        while (archive.size() > 1 && (archive.back() == '/' || archive.back() == '\\')) {
            archive.pop_back();
        }
        addUnique(archive + "/scripts");
    }
    return list;
}

// sys.path: the resource paths, then the interpreter's own library folders
// (which the standard modules, cPickle's copy_reg among them, come from).
bool assignSysPath(const std::vector<std::string>& paths)
{
    PyObject* defaultPath = PySys_GetObject(const_cast<char*>("path"));
    PyObject* list = PyList_New(0);
    if (list == nullptr) {
        return false;
    }
    bool ok = true;
    for (const std::string& path : paths) {
        PyObject* entry = PyUnicode_DecodeUTF8(path.data(), Py_ssize_t(path.size()), "replace");
        ok = ok && entry != nullptr && PyList_Append(list, entry) == 0;
        Py_XDECREF(entry);
    }
    if (ok && defaultPath != nullptr && PyList_Check(defaultPath)) {
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(defaultPath) && ok; ++i) {
            PyObject* entry = PyList_GET_ITEM(defaultPath, i);
            const int present = PySequence_Contains(list, entry);
            ok = present >= 0 && (present == 1 || PyList_Append(list, entry) == 0);
        }
    }
    ok = ok && PySys_SetObject(const_cast<char*>("path"), list) == 0;
    Py_DECREF(list);
    return ok;
}

void setArgv()
{
    std::vector<char*> pointers;
    for (std::string& arg : argv()) {
        pointers.push_back(arg.data());
    }
    char empty[] = "";
    if (pointers.empty()) {
        pointers.push_back(empty);
    }
    PySys_SetArgvEx(int(pointers.size()), pointers.data(), 0);
}

void createProfiler()
{
    PyObject* cProfile = PyImport_ImportModule("cProfile");
    if (cProfile == nullptr) {
        OV_LOG_TEXT(Logging::Level::Info, "Script", "Script::init: Cannot import cProfile\n");
        PyErr_PrintEx(0);
        return;
    }
    profiler = ask(PyObject_GetAttrString(cProfile, "Profile"), PyTuple_New(0), "");
    Py_DECREF(cProfile);
}

void disableCycleCollector()
{
    PyObject* gc = PyImport_ImportModule("gc");
    if (gc == nullptr) {
        PyErr_Clear();
        return;
    }
    ScriptObject::steal(gc).callMethod("disable", ScriptArgs(), ScriptErrorPrint());
}

// The interpreter's threading module remembers the thread that imported it
// as its main thread and, at finalisation, takes that thread's entry out of
// its table of live threads by the calling thread's id. When the thread that
// finalises is not the one that imported it, re-key the main thread's entry
// first, so that shutdown finds it instead of failing with a KeyError.
void adoptThreadingMainThread()
{
    PyObject* modules = PyImport_GetModuleDict();
    if (PyDict_GetItemString(modules, "threading") == nullptr) {
        return;
    }
    static const char fixUp[] =
        "import sys as _s\n"
        "_t = _s.modules['threading']\n"
        "_m = getattr(_t._shutdown, 'im_self', None)\n"
        "if _m is not None:\n"
        "    _me = _t._get_ident()\n"
        "    with _t._active_limbo_lock:\n"
        "        if _m._Thread__ident != _me:\n"
        "            _t._active.pop(_m._Thread__ident, None)\n"
        "            _m._Thread__ident = _me\n"
        "            _t._active[_me] = _m\n"
        "del _s, _t, _m\n";
    PyObject* globals = PyDict_New();
    PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
    PyObject* result = PyRun_String(fixUp, Py_file_input, globals, globals);
    if (result == nullptr) {
        PyErr_PrintEx(0);
    }
    Py_XDECREF(result);
    Py_DECREF(globals);
}

} // namespace

std::vector<std::string>& argv()
{
    static std::vector<std::string> arguments;
    return arguments;
}

void setPathResolver(PathResolver resolver)
{
    pathResolver() = std::move(resolver);
}

FileKind nativeFileKind(const std::string& path)
{
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    struct stat info {};
    if (::stat(native.c_str(), &info) != 0) {
        return FileKind::Absent;
    }
    return S_ISDIR(info.st_mode) ? FileKind::Directory : FileKind::File;
}

bool init(const std::vector<std::string>& paths, const char* componentName)
{
    // The interpreter allocates through malloc, which is the program's
    // allocator: nothing to redirect.
    const std::vector<std::string> pathList = buildPathList(paths);

    Py_TabcheckFlag = 1;
    Py_NoSiteFlag = 1;
    Py_IgnoreEnvironmentFlag = 1;

    internal::appendBuiltinModules();
    Py_Initialize();
    internal::installPathHooks();

    {
        SmartPointer<PyOutputWriter> writer(new PyOutputWriter);
        PyOutputWriter::installStreams(writer);
    }

    setArgv();

    if (!assignSysPath(pathList)) {
        OV_LOG_TEXT(Logging::Level::Error, "Script", "Script::init: Unable to assign sys.path\n");
        return false;
    }

    PyObject* orvane = PyImport_AddModule("Orvane");

    createProfiler();

    runInitTimeJobs();

    disableCycleCollector();

    PyObject* component = PyString_FromString(componentName);
    if (orvane == nullptr || component == nullptr || PyObject_SetAttrString(orvane, "component", component) != 0) {
        OV_LOGF(Logging::Level::Error, "Script", "Script::init: Unable to set Orvane.component to %s\n", componentName);
        PyErr_Clear();
    }
    Py_XDECREF(component);

    moduleSnapshot = PyDict_Copy(PyImport_GetModuleDict());

    PyEval_InitThreads();
    PyGILState_Release(PyGILState_LOCKED);
    internal::claimOwnership();
    PyGILState_Ensure();
    registerThreadState();

    OV::Mercury::setWaitHooks(&beforeBlockingWait, &afterBlockingWait);

    PyObject* site = PyImport_ImportModule("ov_site");
    if (site == nullptr) {
        OV_LOG_TEXT(Logging::Level::Error, "Script", "Script::init: Unable to import ov_site\n");
        PyErr_PrintEx(1);
        return false;
    }
    Py_DECREF(site);

    if (!Pickler::init()) {
        OV_LOG_TEXT(Logging::Level::Error, "Script", "Script::init: Pickler failed to initialise\n");
        return false;
    }

    internal::initSha3Module();

    initialised = true;
    OV_LOG_TEXT(Logging::Level::Debug, "Script", "Python initialized\n");
    return true;
}

void fini(const std::function<void()>& beforeFinalise)
{
    Py_CLEAR(profiler);
    OV::Mercury::setWaitHooks(nullptr, nullptr);
    Pickler::fini();
    runFiniTimeJobs();
    Py_CLEAR(moduleSnapshot);
    if (beforeFinalise) {
        beforeFinalise();
    }

    releaseOwnership();
    internal::deleteRegisteredThreadStates();

    PyGILState_Ensure();
    adoptThreadingMainThread();
    Py_Finalize();

    started = false;
    finalised = true;
}

bool isInitialised()
{
    return initialised;
}

bool isFinalised()
{
    return finalised;
}

void postInit(bool startedOk)
{
    started = startedOk;
}

bool isStarted()
{
    return started;
}

PyObject* getOrCreateModule(const char* dottedName)
{
    PyObject* name = PyString_FromString(dottedName);
    if (name == nullptr) {
        return nullptr;
    }
    PyObject* module = PyImport_Import(name);
    Py_DECREF(name);
    if (module != nullptr) {
        return module;
    }
    PyErr_Clear();

    constexpr size_t kLimit = 520;
    const size_t length = std::strlen(dottedName);
    if (length >= kLimit) {
        PyErr_SetString(PyExc_OverflowError, "module path are too long to create");
        return nullptr;
    }
    std::string buffer(dottedName, length);

    // Cut at the last '.' until a prefix imports (or nothing is left and the
    // top-level module is created), then create the rest below it.
    std::vector<size_t> cuts;
    PyObject* parent = nullptr;
    for (;;) {
        const size_t dot = buffer.rfind('.');
        if (dot == std::string::npos) {
            parent = PyImport_AddModule(buffer.c_str());
            Py_XINCREF(parent);
            break;
        }
        cuts.push_back(dot);
        buffer.resize(dot);
        parent = PyImport_ImportModule(buffer.c_str());
        if (parent != nullptr) {
            break;
        }
        PyErr_Clear();
    }
    if (parent == nullptr) {
        return nullptr;
    }
    while (!cuts.empty()) {
        const size_t dot = cuts.back();
        cuts.pop_back();
        const size_t end = cuts.empty() ? length : cuts.back();
        buffer.assign(dottedName, end);
        PyObject* child = PyImport_AddModule(buffer.c_str());
        PyObject* dict = PyModule_GetDict(parent);
        if (child == nullptr || dict == nullptr || PyDict_SetItemString(dict, buffer.c_str() + dot + 1, child) != 0) {
            Py_DECREF(parent);
            return nullptr;
        }
        Py_INCREF(child);
        Py_DECREF(parent);
        parent = child;
    }
    return parent;
}

PyObject* runString(const char* expression)
{
    PyObject* mainModule = getOrCreateModule("__main__");
    if (mainModule == nullptr) {
        PyErr_PrintEx(0);
        PyErr_SetString(PyExc_SystemError, "Module __main__ not found!");
        return nullptr;
    }
    PyObject* dict = PyModule_GetDict(mainModule);
    PyCompilerFlags flags{PyCF_SOURCE_IS_UTF8};
    PyObject* result = PyRun_StringFlags(expression, Py_eval_input, dict, dict, &flags);
    Py_DECREF(mainModule);
    return result;
}

bool findModule(const char* name, std::string* path)
{
    PyObject* pkgutil = PyImport_ImportModule("pkgutil");
    if (pkgutil == nullptr) {
        PyErr_Clear();
        return false;
    }
    PyObject* loader = PyObject_CallMethod(pkgutil, const_cast<char*>("find_loader"), const_cast<char*>("s"), name);
    Py_DECREF(pkgutil);
    if (loader == nullptr || loader == Py_None) {
        Py_XDECREF(loader);
        PyErr_Clear();
        return false;
    }
    if (path != nullptr) {
        path->clear();
        PyObject* file = PyObject_CallMethod(loader, const_cast<char*>("get_filename"), const_cast<char*>("s"), name);
        if (file != nullptr && PyString_Check(file)) {
            path->assign(PyString_AS_STRING(file), size_t(PyString_GET_SIZE(file)));
        }
        Py_XDECREF(file);
        PyErr_Clear();
    }
    Py_DECREF(loader);
    return true;
}

} // namespace Script
