#include "entitydef/data_instances/py_fixed_dict_data_instance.h"

#include "cstdmf/binary_istream.h"
#include "cstdmf/log.h"
#include "entitydef/script_data_sink.h"
#include "pyscript/py_module_link.h"
#include "pyscript/script_data.h"

namespace OV {

namespace {

PyFixedDictDataInstance* self(PyObject* object)
{
    return static_cast<PyFixedDictDataInstance*>(static_cast<PyObjectPlus*>(object));
}

// Keys are byte strings (or of a subclass); anything else is a KeyError.
bool keyOf(PyObject* key, std::string& name)
{
    if (!PyString_Check(key)) {
        PyErr_Format(PyExc_KeyError, "Key type must be a string, %s given", Py_TYPE(key)->tp_name);
        return false;
    }
    name.assign(PyString_AS_STRING(key), size_t(PyString_GET_SIZE(key)));
    return true;
}

Py_ssize_t length(PyObject* object)
{
    return self(object)->ownedPropertyCount();
}

PyObject* subscript(PyObject* object, PyObject* key)
{
    std::string name;
    return keyOf(key, name) ? self(object)->getFieldByName(name) : nullptr;
}

int assignSubscript(PyObject* object, PyObject* key, PyObject* value)
{
    std::string name;
    return keyOf(key, name) ? self(object)->setFieldByName(name, value) : -1;
}

PyObject* getAttribute(PyObject* object, PyObject* name)
{
    if (PyObject* found = PyObject_GenericGetAttr(object, name)) {
        return found;
    }
    PyErr_Clear();
    std::string field;
    return keyOf(name, field) ? self(object)->getFieldByName(field) : nullptr;
}

int setAttribute(PyObject* object, PyObject* name, PyObject* value)
{
    if (PyObject_GenericSetAttr(object, name, value) == 0) {
        return 0;
    }
    PyErr_Clear();
    std::string field;
    return keyOf(name, field) ? self(object)->setFieldByName(field, value) : -1;
}

PyObject* hasKey(PyObject* object, PyObject* args)
{
    const char* name = nullptr;
    if (PyTuple_GET_SIZE(args) != 1 || !PyString_Check(PyTuple_GET_ITEM(args, 0))) {
        PyErr_SetString(PyExc_TypeError, "Expected a string argument.");
        return nullptr;
    }
    name = PyString_AS_STRING(PyTuple_GET_ITEM(args, 0));
    return PyBool_FromLong(self(object)->fields().getFieldIndex(name) >= 0);
}

// Builds a list of one entry per field.
template <class Entry>
PyObject* fieldList(PyObject* object, Entry entry)
{
    const PyFixedDictDataInstance& instance = *self(object);
    PyObject* list = PyList_New(Py_ssize_t(instance.fields().size()));
    for (size_t i = 0; list != nullptr && i < instance.fields().size(); ++i) {
        PyList_SET_ITEM(list, Py_ssize_t(i), entry(instance, i));
    }
    return list;
}

PyObject* valueOrNone(const PyFixedDictDataInstance& instance, size_t i)
{
    if (!instance.value(i)) {
        Py_RETURN_NONE;
    }
    return instance.value(i).newRef();
}

PyObject* keys(PyObject* object, PyObject*)
{
    return fieldList(object, [](const PyFixedDictDataInstance& instance, size_t i) {
        return PyString_FromString(instance.fields()[i].name.c_str());
    });
}

PyObject* values(PyObject* object, PyObject*)
{
    return fieldList(object, &valueOrNone);
}

PyObject* items(PyObject* object, PyObject*)
{
    return fieldList(object, [](const PyFixedDictDataInstance& instance, size_t i) {
        PyObject* value = valueOrNone(instance, i);
        PyObject* pair = Py_BuildValue("(sO)", instance.fields()[i].name.c_str(), value);
        Py_DECREF(value);
        return pair;
    });
}

PyObject* getFieldNameForIndex(PyObject* object, PyObject* args)
{
    int index = 0;
    if (!PyArg_ParseTuple(args, "i:getFieldNameForIndex", &index)) {
        return nullptr;
    }
    if (index < 0 || size_t(index) >= self(object)->fields().size()) {
        PyErr_SetString(PyExc_IndexError, "index out of bounds");
        return nullptr;
    }
    return PyString_FromString(self(object)->fields()[size_t(index)].name.c_str());
}

PyObject* plainDict(PyObject* object)
{
    const PyFixedDictDataInstance& instance = *self(object);
    PyObject* dict = PyDict_New();
    for (size_t i = 0; dict != nullptr && i < instance.fields().size(); ++i) {
        PyObject* value = valueOrNone(instance, i);
        PyDict_SetItemString(dict, instance.fields()[i].name.c_str(), value);
        Py_DECREF(value);
    }
    return dict;
}

PyObject* reduceEx(PyObject* object, PyObject*)
{
    PyObject* dict = plainDict(object);
    return dict != nullptr ? Script::reduceToFactory("FixedDict", PyTuple_Pack(1, dict)) : nullptr;
}

PyObject* repr(PyObject* object)
{
    const int inside = Py_ReprEnter(object);
    if (inside != 0) {
        return inside > 0 ? PyString_FromString("{...}") : nullptr;
    }
    const PyFixedDictDataInstance& instance = *self(object);
    std::string text = "{";
    for (size_t i = 0; i < instance.fields().size(); ++i) {
        ScriptObject value = ScriptObject::steal(valueOrNone(instance, i));
        ScriptObject valueText = ScriptObject::steal(PyObject_Repr(value.get()));
        if (!valueText) {
            Py_ReprLeave(object);
            return nullptr;
        }
        text += (i == 0 ? "" : ", ") + instance.fields()[i].name + ": " + PyString_AsString(valueText.get());
    }
    Py_ReprLeave(object);
    return PyString_FromString((text + "}").c_str());
}

PyObject* richCompare(PyObject* object, PyObject* other, int op)
{
    if (!PyFixedDictDataInstance::isFixedDictValue(other)) {
        Py_INCREF(Py_NotImplemented);
        return Py_NotImplemented;
    }
    const PyFixedDictDataInstance& a = *self(object);
    const PyFixedDictDataInstance& b = *self(other);
    bool sameNames = a.fields().size() == b.fields().size();
    size_t differing = 0;
    for (; sameNames && differing < a.fields().size(); ++differing) {
        if (a.fields()[differing].name != b.fields()[differing].name) {
            sameNames = false;
            break;
        }
    }
    if (a.dataType() == b.dataType() || sameNames) {
        ScriptObject mine = ScriptObject::steal(values(object, nullptr));
        ScriptObject theirs = ScriptObject::steal(values(other, nullptr));
        return PyObject_RichCompare(mine.get(), theirs.get(), op);
    }
    int order = 0;
    if (a.fields().size() != b.fields().size()) {
        order = a.fields().size() < b.fields().size() ? -1 : 1;
    } else {
        order = a.fields()[differing].name < b.fields()[differing].name ? -1 : 1;
    }
    bool result = false;
    switch (op) {
    case Py_EQ:
        result = false;
        break;
    case Py_NE:
        result = true;
        break;
    case Py_LT:
        result = order < 0;
        break;
    case Py_LE:
        result = order < 0;
        break;
    case Py_GT:
        result = order > 0;
        break;
    case Py_GE:
        result = order > 0;
        break;
    }
    return PyBool_FromLong(result);
}

// _OVp.FixedDict: unpickling gives the plain dictionary back, which the
// property's type makes a FIXED_DICT value again when it is assigned.
PyObject* pickleResolve(PyObject*, PyObject* args)
{
    if (PyTuple_GET_SIZE(args) != 1) {
        const std::vector<const char*> typeNames{"ScriptObject"};
        return Script::raiseArgumentError("PickleResolve", 1, 1, typeNames);
    }
    PyObject* value = PyTuple_GET_ITEM(args, 0);
    Py_INCREF(value);
    return value;
}
const PyModuleMethodLink fixedDictFactoryLink("_OVp", "FixedDict", &pickleResolve, METH_VARARGS);

PyMappingMethods mappingMethods = [] {
    PyMappingMethods methods{};
    methods.mp_length = &length;
    methods.mp_subscript = &subscript;
    methods.mp_ass_subscript = &assignSubscript;
    return methods;
}();

PyMethodDef methods[] = {
    {"has_key", &hasKey, METH_VARARGS, nullptr},
    {"keys", &keys, METH_VARARGS, nullptr},
    {"values", &values, METH_VARARGS, nullptr},
    {"items", &items, METH_VARARGS, nullptr},
    {"getFieldNameForIndex", &getFieldNameForIndex, METH_VARARGS, nullptr},
    {"__reduce_ex__", &reduceEx, METH_VARARGS, nullptr},
    {},
};

} // namespace

PyTypeObject PyFixedDictDataInstance::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyFixedDictDataInstance", sizeof(PyFixedDictDataInstance));
    type.tp_as_mapping = &mappingMethods;
    type.tp_getattro = &getAttribute;
    type.tp_setattro = &setAttribute;
    type.tp_repr = &repr;
    type.tp_richcompare = &richCompare;
    type.tp_hash = &PyObject_HashNotImplemented;
    type.tp_methods = methods;
    return type;
}();

PyFixedDictDataInstance::PyFixedDictDataInstance(DataTypePtr dataType, const FixedDictFields& fields)
    : IntermediatePropertyOwner(&s_type_), dataType_(std::move(dataType)), fields_(fields), values_(fields.size())
{
}

PyFixedDictDataInstance::PyFixedDictDataInstance(DataTypePtr dataType, const FixedDictFields& fields,
                                                 const PyFixedDictDataInstance& other)
    : PyFixedDictDataInstance(std::move(dataType), fields)
{
    for (size_t i = 0; i < values_.size() && i < other.values_.size(); ++i) {
        initFieldValue(int(i), other.values_[i]);
    }
}

PyFixedDictDataInstance::~PyFixedDictDataInstance()
{
    for (size_t i = 0; i < values_.size(); ++i) {
        if (values_[i]) {
            fields_[i].type->detach(std::move(values_[i]));
        }
    }
}

bool PyFixedDictDataInstance::isInstanceOfType(PyObject* object, const DataType* dataType)
{
    return object != nullptr && Py_TYPE(object) == &s_type_ && self(object)->dataType_.get() == dataType;
}

void PyFixedDictDataInstance::initFieldValue(int index, ScriptObject value)
{
    const auto text = [&] {
        ScriptObject printed = ScriptObject::steal(value ? PyObject_Str(value.get()) : nullptr);
        if (!printed || !PyString_Check(printed.get())) {
            PyErr_Clear();
            return std::string("<NULL>");
        }
        return std::string(PyString_AS_STRING(printed.get()));
    };
    ScriptObject attached = fields_[size_t(index)].type->attach(value, this, index);
    if (!attached) {
        OV_LOGF(Logging::Level::Error, "Other",
                "PyFixedDictDataInstance::initFieldValue: Failed to initialise index %d with value %s\n", index,
                text());
        return;
    }
    values_[size_t(index)] = std::move(attached);
}

PyObject* PyFixedDictDataInstance::getFieldByName(const std::string& name) const
{
    const int index = fields_.getFieldIndex(name);
    if (index < 0) {
        PyErr_SetString(PyExc_KeyError, name.c_str());
        return nullptr;
    }
    return valueOrNone(*this, size_t(index));
}

int PyFixedDictDataInstance::setFieldByName(const std::string& name, PyObject* value)
{
    if (value == nullptr) {
        PyErr_Format(PyExc_TypeError, "Cannot delete entry %s from FIXED_DICT", name.c_str());
        return -1;
    }
    const int index = fields_.getFieldIndex(name);
    if (index < 0) {
        PyErr_SetString(PyExc_KeyError, name.c_str());
        return -1;
    }
    const DataType& type = *fields_[size_t(index)].type;
    if (!replaceOwnedValue(values_[size_t(index)], ScriptObject::borrow(value), type, index)) {
        if (!PyErr_Occurred()) {
            PyErr_Format(PyExc_TypeError, "Value keyed by '%s' must be set to type '%s'", name.c_str(),
                         type.typeName().c_str());
        }
        return -1;
    }
    return 0;
}

PropertyOwnerBase* PyFixedDictDataInstance::getChildPropertyOwner(int index) const
{
    if (index < 0 || size_t(index) >= values_.size()) {
        OV_LOGF(Logging::Level::Error, "Other",
                "PyFixedDictDataInstance::getChildPropertyOwner: Bad index %d. size = %zd\n", index, values_.size());
        return nullptr;
    }
    return fields_[size_t(index)].type->asOwner(values_[size_t(index)]);
}

ScriptObject PyFixedDictDataInstance::setOwnedProperty(int index, BinaryIStream& data)
{
    // A server index past the last field touches nothing.
    if (index < 0 || size_t(index) >= values_.size()) {
        return {};
    }
    const DataType& type = *fields_[size_t(index)].type;
    ScriptDataSink sink;
    if (!type.createFromStream(data, sink, false)) {
        return {};
    }
    ScriptObject newValue = sink.result();
    ScriptObject old = values_[size_t(index)];
    if (newValue.get() != old.get()) {
        type.detach(old);
        values_[size_t(index)] = type.attach(std::move(newValue), this, index);
    }
    return old;
}

ScriptObject PyFixedDictDataInstance::childScriptKey(int index) const
{
    if (index < 0 || size_t(index) >= fields_.size()) {
        return {};
    }
    return ScriptObject::steal(PyString_FromString(fields_[size_t(index)].name.c_str()));
}

} // namespace OV
