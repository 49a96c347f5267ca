#include "pyscript/pickler.h"

#include <string_view>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "pyscript/py_object_plus.h"

namespace {

// The stand-in for a value whose pickle could not be read.
class FailedUnpickle final : public PyObjectPlus {
public:
    explicit FailedUnpickle(std::string data) : PyObjectPlus(&s_type_), data_(std::move(data)) {}

    const std::string& data() const { return data_; }

    static PyTypeObject s_type_;

private:
    std::string data_;
};

PyTypeObject FailedUnpickle::s_type_ = [] {
    PyTypeObject type = Script::makeType("FailedUnpickle", sizeof(FailedUnpickle));
    type.tp_base = nullptr;
    type.tp_alloc = nullptr;
    type.tp_new = nullptr;
    return type;
}();

PyObject* unpicklerType = nullptr;
PyObject* stringIO = nullptr;

struct AllowedGlobal {
    std::string_view module;
    std::string_view name;  // empty: every name of the module
};

// What a pickle from outside may name: the engine's picklable types and
// their factories, and the built-ins that pickled plain values use.
constexpr AllowedGlobal allowedGlobals[] = {
    {"_OVp", ""},
    {"Math", "Vector2"},
    {"Math", "Vector3"},
    {"Math", "Vector4"},
    {"Math", "Matrix"},
    {"__builtin__", "set"},
    {"__builtin__", "frozenset"},
    {"__builtin__", "complex"},
    {"__builtin__", "bytearray"},
};

bool isAllowed(std::string_view module, std::string_view name)
{
    for (const AllowedGlobal& allowed : allowedGlobals) {
        if (allowed.module == module && (allowed.name.empty() || allowed.name == name)) {
            return true;
        }
    }
    return false;
}

// The unpickler's find_global: looks up only what isAllowed lets through.
PyObject* findAllowedGlobal(PyObject*, PyObject* args)
{
    const char* module = nullptr;
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "ss:find_global", &module, &name)) {
        return nullptr;
    }
    if (!isAllowed(module, name)) {
        PyErr_Format(PyExc_ImportError, "pickled data may not name %s.%s", module, name);
        return nullptr;
    }
    PyObject* owner = PyImport_ImportModule(module);
    if (owner == nullptr) {
        return nullptr;
    }
    PyObject* found = PyObject_GetAttrString(owner, name);
    Py_DECREF(owner);
    return found;
}

PyMethodDef findAllowedGlobalDef = {"find_global", &findAllowedGlobal, METH_VARARGS, nullptr};

PyObject* load(const std::string& data)
{
    PyObject* input = PyObject_CallFunction(stringIO, const_cast<char*>("s#"), data.data(), Py_ssize_t(data.size()));
    if (input == nullptr) {
        return nullptr;
    }
    PyObject* unpickler = PyObject_CallFunctionObjArgs(unpicklerType, input, nullptr);
    Py_DECREF(input);
    if (unpickler == nullptr) {
        return nullptr;
    }
    PyObject* findGlobal = PyCFunction_NewEx(&findAllowedGlobalDef, nullptr, nullptr);
    PyObject* result = nullptr;
    if (findGlobal != nullptr && PyObject_SetAttrString(unpickler, "find_global", findGlobal) == 0) {
        result = PyObject_CallMethod(unpickler, const_cast<char*>("load"), nullptr);
    }
    Py_XDECREF(findGlobal);
    Py_DECREF(unpickler);
    return result;
}

}  // namespace

bool Pickler::init()
{
    PyObject* cPickle = PyImport_ImportModule("cPickle");
    if (cPickle == nullptr) {
        PyErr_PrintEx(0);
        CRITICAL_MSG("Failed to import cPickle module.\n");
    }
    if (unpicklerType == nullptr) {
        unpicklerType = PyObject_GetAttrString(cPickle, "Unpickler");
        PyObject* cStringIO = PyImport_ImportModule("cStringIO");
        stringIO = cStringIO != nullptr ? PyObject_GetAttrString(cStringIO, "StringIO") : nullptr;
        Py_XDECREF(cStringIO);
        if (unpicklerType == nullptr || stringIO == nullptr) {
            OV_LOG_TEXT(Logging::Level::Error, "Script", "Pickler::init: Failed to get the unpickler\n");
            PyErr_PrintEx(0);
            Py_CLEAR(unpicklerType);
            Py_CLEAR(stringIO);
        }
    }
    Py_DECREF(cPickle);
    return unpicklerType != nullptr;
}

void Pickler::fini()
{
    Py_CLEAR(unpicklerType);
    Py_CLEAR(stringIO);
}

std::string Pickler::pickle(ScriptObject object)
{
    if (!object) {
        OV_LOG_TEXT(Logging::Level::Error, "Script", "Pickler::pickle: attempting to pickle NULL\n");
        return {};
    }
    if (Py_TYPE(object.get()) == &FailedUnpickle::s_type_) {
        return static_cast<FailedUnpickle*>(static_cast<PyObjectPlus*>(object.get()))->data();
    }
    return {};
}

PyObject* Pickler::unpickle(const std::string& data)
{
    if (unpicklerType != nullptr) {
        if (PyObject* result = load(data)) {
            return result;
        }
        OV_LOG_TEXT(Logging::Level::Debug, "Script", "Pickler::unpickle: Failed to unpickle. Using stand-in object.\n");
        PyErr_PrintEx(1);
    }
    return new FailedUnpickle(data);
}
