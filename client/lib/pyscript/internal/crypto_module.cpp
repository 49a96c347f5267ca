// The built-in module _crypto: importing it enters the PyCrypto extension
// modules in sys.modules under their package names, so the PyCrypto package
// of the game's scripts finds them there. Only Crypto.Util._counter has
// content here; the others are created empty.

#include <Python.h>
#include <structmember.h>

#include <string>

#include "pyscript/internal/builtin_modules.h"

namespace {

// A CTR-mode counter: prefix, counter bytes, suffix. Each call returns the
// whole block and then steps the counter (big- or little-endian); once it
// has wrapped to zero, further calls fail unless wrapping was allowed.
struct Counter {
    PyObject_HEAD std::string* block;
    Py_ssize_t counterStart;
    Py_ssize_t counterSize;
    int carry;
    bool allowWraparound;
    bool littleEndian;
};

void counterDealloc(PyObject* self)
{
    delete reinterpret_cast<Counter*>(self)->block;
    PyObject_Del(self);
}

void increment(Counter& counter)
{
    char* bytes = counter.block->data() + counter.counterStart;
    for (Py_ssize_t i = 0; i < counter.counterSize; ++i) {
        const Py_ssize_t index = counter.littleEndian ? i : counter.counterSize - 1 - i;
        auto& byte = reinterpret_cast<unsigned char&>(bytes[index]);
        if (++byte != 0) {
            return;
        }
    }
    counter.carry = 1;
}

PyObject* counterCall(PyObject* self, PyObject*, PyObject*)
{
    Counter& counter = *reinterpret_cast<Counter*>(self);
    if (counter.carry && !counter.allowWraparound) {
        PyErr_SetString(PyExc_OverflowError, "counter wrapped without allow_wraparound");
        return nullptr;
    }
    PyObject* result = PyString_FromStringAndSize(counter.block->data(), Py_ssize_t(counter.block->size()));
    increment(counter);
    return result;
}

PyObject* counterNextValue(PyObject* self, PyObject*)
{
    const Counter& counter = *reinterpret_cast<Counter*>(self);
    return _PyLong_FromByteArray(reinterpret_cast<const unsigned char*>(counter.block->data() + counter.counterStart),
                                 size_t(counter.counterSize), counter.littleEndian ? 1 : 0, 0);
}

PyMethodDef counterMethods[] = {
    {"next_value", &counterNextValue, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

char carryName[] = "carry";
PyMemberDef counterMembers[] = {
    {carryName, T_INT, offsetof(Counter, carry), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

PyTypeObject makeCounterType(const char* name)
{
    PyTypeObject type{};
    type.ob_refcnt = 1;
    type.ob_type = &PyType_Type;
    type.tp_name = name;
    type.tp_basicsize = sizeof(Counter);
    type.tp_dealloc = &counterDealloc;
    type.tp_call = &counterCall;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_methods = counterMethods;
    type.tp_members = counterMembers;
    return type;
}

PyTypeObject counterBEType = makeCounterType("_counter.CounterBE");
PyTypeObject counterLEType = makeCounterType("_counter.CounterLE");

PyObject* newCounter(PyObject* args, PyObject* kwargs, bool littleEndian)
{
    static char prefixKey[] = "prefix";
    static char suffixKey[] = "suffix";
    static char initvalKey[] = "initval";
    static char allowKey[] = "allow_wraparound";
    static char shortcutKey[] = "disable_shortcut";
    static char* keywords[] = {prefixKey, suffixKey, initvalKey, allowKey, shortcutKey, nullptr};
    const char* prefix = nullptr;
    const char* suffix = nullptr;
    const char* initval = nullptr;
    Py_ssize_t prefixSize = 0;
    Py_ssize_t suffixSize = 0;
    Py_ssize_t initvalSize = 0;
    int allowWraparound = 0;
    int disableShortcut = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s#s#s#|ii", keywords, &prefix, &prefixSize, &suffix, &suffixSize,
                                     &initval, &initvalSize, &allowWraparound, &disableShortcut)) {
        return nullptr;
    }
    if (initvalSize < 1) {
        PyErr_SetString(PyExc_ValueError, "initval length too small (must be >= 1 byte)");
        return nullptr;
    }
    if (prefixSize + initvalSize + suffixSize > 0xFFFF) {
        PyErr_SetString(PyExc_ValueError, "prefix, initval, and suffix too large (must be <= 65535 bytes total)");
        return nullptr;
    }
    Counter* counter = PyObject_New(Counter, littleEndian ? &counterLEType : &counterBEType);
    if (counter == nullptr) {
        return nullptr;
    }
    counter->block = new std::string;
    counter->block->append(prefix, size_t(prefixSize));
    counter->block->append(initval, size_t(initvalSize));
    counter->block->append(suffix, size_t(suffixSize));
    counter->counterStart = prefixSize;
    counter->counterSize = initvalSize;
    counter->carry = 0;
    counter->allowWraparound = allowWraparound != 0;
    counter->littleEndian = littleEndian;
    return reinterpret_cast<PyObject*>(counter);
}

PyObject* newBE(PyObject*, PyObject* args, PyObject* kwargs)
{
    return newCounter(args, kwargs, false);
}

PyObject* newLE(PyObject*, PyObject* args, PyObject* kwargs)
{
    return newCounter(args, kwargs, true);
}

PyMethodDef counterModuleMethods[] = {
    {"_newBE", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&newBE)), METH_VARARGS | METH_KEYWORDS,
     nullptr},
    {"_newLE", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&newLE)), METH_VARARGS | METH_KEYWORDS,
     nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyMethodDef noMethods[] = {
    {nullptr, nullptr, 0, nullptr},
};

bool initCounterModule()
{
    PyObject* module = Py_InitModule("Crypto.Util._counter", counterModuleMethods);
    if (module == nullptr || PyType_Ready(&counterBEType) < 0 || PyType_Ready(&counterLEType) < 0) {
        return false;
    }
    Py_INCREF(&counterBEType);
    Py_INCREF(&counterLEType);
    return PyModule_AddObject(module, "CounterBE", reinterpret_cast<PyObject*>(&counterBEType)) == 0 &&
           PyModule_AddObject(module, "CounterLE", reinterpret_cast<PyObject*>(&counterLEType)) == 0 &&
           PyModule_AddIntConstant(module, "_PCT_CTR_ABI_VERSION", 1) == 0;
}

void initCrypto()
{
    static const char* const emptyModules[] = {
        "Crypto.Util._strxor", "Crypto.Random.OSRNG._winrandom",
        "Crypto.Util._cpuid",  "Crypto.Util._galois",
        "Crypto.Cipher._XOR",  "Crypto.Cipher._AES",
        "Crypto.Cipher._DES3", "Crypto.Cipher._DES",
        "Crypto.Cipher._ARC4", "Crypto.Cipher._ARC2",
        "Crypto.Hash._SHA512", "Crypto.Hash._SHA384",
        "Crypto.Hash._SHA256", "Crypto.Hash._SHA224",
    };
    bool ok = initCounterModule();
    for (const char* name : emptyModules) {
        ok = ok && Py_InitModule(name, noMethods) != nullptr;
    }
    ok = ok && Py_InitModule("_crypto", noMethods) != nullptr;
    if (!ok && !PyErr_Occurred()) {
        PyErr_SetString(PyExc_ImportError, "can't initialize module");
    }
}

} // namespace

namespace Script::internal {

void appendBuiltinModules()
{
    PyImport_AppendInittab(const_cast<char*>("_crypto"), &initCrypto);
}

} // namespace Script::internal
