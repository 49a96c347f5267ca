#include "entitydef_script/type_importer.h"

#include <Python.h>

#include "cstdmf/log.h"

namespace OV::EntityDefScript {

namespace {

constexpr const char* kCategory = "Other";

} // namespace

ScriptObject importType(const std::string& name, PyTypeObject* baseType, ScriptObject fallback)
{
    ScriptObject module = ScriptObject::steal(PyImport_ImportModule(name.c_str()));
    if (!module) {
        ScriptErrorPrint("importType").handleError();
        OV_LOGF(Logging::Level::Info, kCategory, "importType: Couldn't import module %s\n", name);
        return fallback;
    }
    ScriptObject type = ScriptObject::steal(PyObject_GetAttrString(module.get(), name.c_str()));
    if (!type) {
        ScriptErrorPrint("importType").handleError();
    }
    if (!type || !PyType_Check(type.get())) {
        OV_LOGF(Logging::Level::Info, kCategory, "importType: Couldn't access %s.%s\n", name, name);
        return fallback;
    }
    const int derives = PyObject_IsSubclass(type.get(), reinterpret_cast<PyObject*>(baseType));
    if (derives < 0) {
        ScriptErrorPrint("importType").handleError();
    }
    if (derives != 1) {
        OV_LOGF(Logging::Level::Error, kCategory, "importType: %s does not derive from %s\n",
                reinterpret_cast<PyTypeObject*>(type.get())->tp_name, baseType->tp_name);
        return fallback;
    }
    return type;
}

} // namespace OV::EntityDefScript
