#include "pyscript/py_module_link.h"

#include "cstdmf/log.h"
#include "pyscript/script.h"
#include "pyscript/script_object.h"

PyModuleLinkBase::PyModuleLinkBase(const char* moduleName, const char* attributeName)
    : Script::InitTimeJob(0), moduleName_(moduleName), attributeName_(attributeName)
{
}

void PyModuleLinkBase::init()
{
    PyObject* module = PyImport_ImportModule(moduleName_);
    if (module == nullptr) {
        PyErr_Clear();
        module = Script::getOrCreateModule(moduleName_);
        if (module == nullptr) {
            return;
        }
    }
    PyObject* object = createObject();
    if (object == nullptr) {
        OV_LOG(Logging::Level::Debug, "Script", "failed to create {}.{}!\n", moduleName_, attributeName_);
    } else if (PyModule_AddObject(module, attributeName_, object) != 0) {
        // The failed add does not take the reference.
        Py_DECREF(object);
    }
    Py_DECREF(module);
}

PyModuleMethodLink::PyModuleMethodLink(const char* moduleName, const char* name, PyCFunction function, int flags,
                                       const char* doc)
    : PyModuleLinkBase(moduleName, name), method_{name, function, flags, doc}
{
}

PyModuleMethodLink::PyModuleMethodLink(const char* moduleName, const char* name, PyCFunctionWithKeywords function,
                                       const char* doc)
    : PyModuleMethodLink(moduleName, name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function)),
                         METH_VARARGS | METH_KEYWORDS, doc)
{
}

PyObject* PyModuleMethodLink::createObject()
{
    // The function's __module__ names the module it lives in, so that tools
    // and pickling by reference find it there.
    PyObject* module = PyString_FromString(moduleName());
    if (module == nullptr) {
        return nullptr;
    }
    PyObject* function = PyCFunction_NewEx(&method_, nullptr, module);
    Py_DECREF(module);
    return function;
}

PyModuleResultLink::PyModuleResultLink(const char* moduleName, const char* attributeName, ValueFunction value)
    : PyModuleLinkBase(moduleName, attributeName), value_(value)
{
}

PyObject* PyModuleResultLink::createObject()
{
    return value_();
}

PyFactoryMethodLink::PyFactoryMethodLink(const char* moduleName, const char* attributeName, PyTypeObject* type)
    : PyModuleLinkBase(moduleName, attributeName), Script::FiniTimeJob(1), type_(type)
{
}

PyObject* PyFactoryMethodLink::createObject()
{
    if (!qualified_) {
        if (PyType_Ready(type_) < 0) {
            return nullptr;
        }
        qualifiedName_ = std::string(moduleName()) + "." + attributeName();
        declaredName_ = type_->tp_name;
        type_->tp_name = qualifiedName_.c_str();
        qualified_ = true;
    }
    Py_INCREF(type_);
    return reinterpret_cast<PyObject*>(type_);
}

void PyFactoryMethodLink::fini()
{
    if (declaredName_ != nullptr) {
        type_->tp_name = declaredName_;
        declaredName_ = nullptr;
    }
    qualified_ = false;
}

void addEnumEntries(PyTypeObject* type, std::span<const std::pair<const char*, int32_t>> entries)
{
    for (const auto& [name, value] : entries) {
        PyObject* number = PyInt_FromLong(value);
        if (number == nullptr || type->tp_dict == nullptr || PyDict_SetItemString(type->tp_dict, name, number) != 0) {
            ScriptErrorPrint().handleError();
        }
        Py_XDECREF(number);
    }
    PyType_Modified(type);
}
