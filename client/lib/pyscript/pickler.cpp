#include "pyscript/pickler.h"

#include <string_view>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "pyscript/internal/pickle_scan.h"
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
Pickler::GlobalObserver globalObserver = nullptr;

// How the unpickler may call an allowed global.
enum class Guard {
    none,    // as it is: it builds a value of fixed size
    charged, // its arguments' lengths are charged to the unpickle's budget
    sized,   // charged, and never given an integer (it would size its result by it)
};

struct AllowedGlobal {
    std::string_view module;
    std::string_view name;
    Guard guard;
};

// What a pickle from outside may name: the engine's picklable types and the
// built-ins that pickled plain values use. The factories of _OVp come on
// top (registeredFactory).
constexpr AllowedGlobal allowedGlobals[] = {
    {"Math", "Vector2", Guard::none},           {"Math", "Vector3", Guard::none},
    {"Math", "Vector4", Guard::none},           {"Math", "Matrix", Guard::none},
    {"__builtin__", "complex", Guard::none},    {"__builtin__", "set", Guard::sized},
    {"__builtin__", "frozenset", Guard::sized}, {"__builtin__", "bytearray", Guard::sized},
};

constexpr std::string_view kFactoryModule = "_OVp";

// The elements that the guarded calls of one unpickle may still build. Each
// element a pickle hands to a call costs it at least one byte, unless it
// hands the same container again and again: the budget keeps that linear.
struct Budget {
    bool active = false;
    Py_ssize_t left = 0;
};
Budget budget;

constexpr Py_ssize_t kBudgetPerByte = 2;
constexpr Py_ssize_t kBudgetBase = 1024;

// A native function that a module link put into _OVp, looked up in the
// module's own dictionary: never a module attribute such as __dict__, nor
// anything a script assigned there.
PyObject* registeredFactory(std::string_view name)
{
    if (name.empty() || name[0] == '_') {
        return nullptr;
    }
    PyObject* module = PyImport_AddModule(kFactoryModule.data());
    PyObject* found =
        module != nullptr ? PyDict_GetItemString(PyModule_GetDict(module), std::string(name).c_str()) : nullptr;
    if (found == nullptr || !PyCFunction_Check(found)) {
        return nullptr;
    }
    PyObject* owner = reinterpret_cast<PyCFunctionObject*>(found)->m_module;
    if (owner == nullptr || !PyString_Check(owner) || kFactoryModule != PyString_AS_STRING(owner)) {
        return nullptr;
    }
    Py_INCREF(found);
    return found;
}

// The body of a guarded global: self is (target, refuses integers).
PyObject* callGuarded(PyObject* self, PyObject* args)
{
    PyObject* target = PyTuple_GET_ITEM(self, 0);
    const bool refusesIntegers = PyTuple_GET_ITEM(self, 1) == Py_True;
    Py_ssize_t cost = 1;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(args); ++i) {
        PyObject* argument = PyTuple_GET_ITEM(args, i);
        if (refusesIntegers && (PyInt_Check(argument) || PyLong_Check(argument))) {
            PyErr_SetString(PyExc_ValueError, "pickled data may not size a value by an integer");
            return nullptr;
        }
        const Py_ssize_t length = PyObject_Size(argument);
        if (length < 0) {
            PyErr_Clear();
        } else {
            cost += length;
        }
    }
    if (budget.active) {
        if (cost > budget.left) {
            PyErr_SetString(PyExc_ValueError, "pickled data builds more than its size allows");
            return nullptr;
        }
        budget.left -= cost;
    }
    return PyObject_Call(target, args, nullptr);
}

PyMethodDef guardedDef = {"allowed_global", &callGuarded, METH_VARARGS, nullptr};

// Takes found; a new reference to what the unpickler gets in its place.
PyObject* guarded(PyObject* found, Guard guard)
{
    if (guard == Guard::none) {
        return found;
    }
    PyObject* self = Py_BuildValue("(NO)", found, guard == Guard::sized ? Py_True : Py_False);
    if (self == nullptr) {
        return nullptr;
    }
    PyObject* function = PyCFunction_NewEx(&guardedDef, self, nullptr);
    Py_DECREF(self);
    return function;
}

// The unpickler's find_global: hands out only what is allowed.
PyObject* findAllowedGlobal(PyObject*, PyObject* args)
{
    const char* module = nullptr;
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "ss:find_global", &module, &name)) {
        return nullptr;
    }
    PyObject* found = nullptr;
    Guard guard = Guard::none;
    if (module == kFactoryModule) {
        found = registeredFactory(name);
        guard = Guard::charged;
    } else {
        for (const AllowedGlobal& allowed : allowedGlobals) {
            if (allowed.module == module && allowed.name == name) {
                PyObject* owner = PyImport_ImportModule(module);
                if (owner == nullptr) {
                    return nullptr;
                }
                found = PyObject_GetAttrString(owner, name);
                Py_DECREF(owner);
                if (found == nullptr) {
                    return nullptr;
                }
                guard = allowed.guard;
                break;
            }
        }
    }
    if (found == nullptr) {
        PyErr_Format(PyExc_ImportError, "pickled data may not name %s.%s", module, name);
        return nullptr;
    }
    if (globalObserver != nullptr) {
        globalObserver(module, name, found);
    }
    return guarded(found, guard);
}

PyMethodDef findAllowedGlobalDef = {"find_global", &findAllowedGlobal, METH_VARARGS, nullptr};

// Sets the budget of one unpickle of `size` bytes for its scope.
class BudgetScope {
public:
    explicit BudgetScope(size_t size) : saved_(budget)
    {
        budget.active = true;
        budget.left = kBudgetBase + kBudgetPerByte * Py_ssize_t(size);
    }
    ~BudgetScope() { budget = saved_; }
    BudgetScope(const BudgetScope&) = delete;
    BudgetScope& operator=(const BudgetScope&) = delete;

private:
    Budget saved_;
};

PyObject* load(const std::string& data)
{
    if (!Script::pickle_scan::textIntegersWithin(data)) {
        PyErr_Format(PyExc_ValueError, "pickled data holds a text integer of more than %d digits",
                     int(Script::pickle_scan::kMaxTextIntegerDigits));
        return nullptr;
    }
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
        const BudgetScope scope(data.size());
        result = PyObject_CallMethod(unpickler, const_cast<char*>("load"), nullptr);
    }
    Py_XDECREF(findGlobal);
    Py_DECREF(unpickler);
    return result;
}

} // namespace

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

void Pickler::observeGlobals(GlobalObserver observer)
{
    globalObserver = observer;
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
