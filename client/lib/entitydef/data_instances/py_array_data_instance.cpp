#include "entitydef/data_instances/py_array_data_instance.h"

#include <algorithm>
#include <string>

#include "cstdmf/binary_istream.h"
#include "cstdmf/log.h"
#include "entitydef/script_data_sink.h"
#include "pyscript/py_module_link.h"
#include "pyscript/script_data.h"

namespace OV {

namespace {

PyArrayDataInstance* self(PyObject* object)
{
    return static_cast<PyArrayDataInstance*>(static_cast<PyObjectPlus*>(object));
}

// The sequence test of arrays: an old-style instance with __getitem__, or
// an object that is no dictionary and offers item access.
bool isSequence(PyObject* value)
{
    if (PyInstance_Check(value)) {
        const bool has = PyObject_HasAttrString(value, "__getitem__") != 0;
        PyErr_Clear();
        return has;
    }
    return !PyDict_Check(value) && PySequence_Check(value);
}

// A place whose element was never stored (a failed read) shows as None.
PyObject* orNone(const ScriptObject& value)
{
    if (!value) {
        Py_RETURN_NONE;
    }
    return value.newRef();
}

bool argumentCount(PyObject* args, const char* name, int count, std::initializer_list<const char*> types)
{
    const Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (given == count) {
        return true;
    }
    const std::vector<const char*> typeNames(types);
    Script::raiseArgumentError(name, count, count, typeNames);
    return false;
}

Py_ssize_t length(PyObject* object)
{
    return Py_ssize_t(self(object)->size());
}

PyObject* concat(PyObject* object, PyObject* other)
{
    if (!isSequence(other)) {
        PyErr_SetString(PyExc_TypeError, "Array argument to + must be a sequence");
        return nullptr;
    }
    ScriptObject list = ScriptObject::steal(self(object)->plainList(0, length(object)));
    ScriptObject others = ScriptObject::steal(PySequence_List(other));
    if (!list || !others) {
        return nullptr;
    }
    return PySequence_Concat(list.get(), others.get());
}

PyObject* repeat(PyObject* object, Py_ssize_t count)
{
    ScriptObject list = ScriptObject::steal(self(object)->plainList(0, length(object)));
    return list ? PySequence_Repeat(list.get(), std::max<Py_ssize_t>(count, 0)) : nullptr;
}

PyObject* item(PyObject* object, Py_ssize_t index)
{
    return self(object)->item(index);
}

PyObject* slice(PyObject* object, Py_ssize_t start, Py_ssize_t end)
{
    return self(object)->plainList(start, end);
}

int assignItem(PyObject* object, Py_ssize_t index, PyObject* value)
{
    return self(object)->assignItem(index, value);
}

int assignSlice(PyObject* object, Py_ssize_t start, Py_ssize_t end, PyObject* value)
{
    return self(object)->setSliceFromSequence(start, end, value);
}

int contains(PyObject* object, PyObject* value)
{
    return self(object)->find(value, 0) >= 0 ? 1 : 0;
}

PyObject* inplaceConcat(PyObject* object, PyObject* other)
{
    const Py_ssize_t end = length(object);
    if (self(object)->setSliceFromSequence(end, end, other) != 0) {
        return nullptr;
    }
    Py_INCREF(object);
    return object;
}

PyObject* inplaceRepeat(PyObject* object, Py_ssize_t count)
{
    PyArrayDataInstance* array = self(object);
    if (count == 1) {
        Py_INCREF(object);
        return object;
    }
    if (array->fixedSize() != 0) {
        PyErr_SetString(PyExc_TypeError, "PyArrayDataInstance repetition with *= would yield wrong size array");
        return nullptr;
    }
    if (count <= 0) {
        return PyList_New(0);
    }
    std::vector<ScriptObject> added;
    for (Py_ssize_t n = 1; n < count; ++n) {
        for (size_t i = 0; i < array->size(); ++i) {
            added.push_back(array->element(i));
        }
    }
    const int end = int(array->size());
    if (!array->setSlice(end, end, added, true)) {
        if (!PyErr_Occurred()) {
            PyErr_SetString(PyExc_TypeError, "Failed to set slice");
        }
        return nullptr;
    }
    Py_INCREF(object);
    return object;
}

PyObject* repr(PyObject* object)
{
    ScriptObject list = ScriptObject::steal(self(object)->plainList(0, length(object)));
    return list ? PyObject_Repr(list.get()) : nullptr;
}

PyObject* richCompare(PyObject* object, PyObject* other, int op)
{
    if (!PyArrayDataInstance::Check(other)) {
        Py_INCREF(Py_NotImplemented);
        return Py_NotImplemented;
    }
    ScriptObject mine = ScriptObject::steal(self(object)->plainList(0, length(object)));
    ScriptObject theirs = ScriptObject::steal(self(other)->plainList(0, length(other)));
    if (!mine || !theirs) {
        return nullptr;
    }
    return PyObject_RichCompare(mine.get(), theirs.get(), op);
}

PyObject* getStrictSize(PyObject* object, void*)
{
    return PyInt_FromLong(self(object)->fixedSize());
}

PyObject* append(PyObject* object, PyObject* args)
{
    if (!argumentCount(args, "append", 1, {"ScriptObject"})) {
        return nullptr;
    }
    const Py_ssize_t end = length(object);
    if (self(object)->setSliceFromSequence(end, end, args) != 0) {
        return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* count(PyObject* object, PyObject* args)
{
    if (!argumentCount(args, "count", 1, {"ScriptObject"})) {
        return nullptr;
    }
    long hits = 0;
    for (Py_ssize_t at = self(object)->find(PyTuple_GET_ITEM(args, 0), 0); at >= 0;
         at = self(object)->find(PyTuple_GET_ITEM(args, 0), at + 1)) {
        ++hits;
    }
    return PyInt_FromLong(hits);
}

PyObject* extend(PyObject* object, PyObject* args)
{
    if (!argumentCount(args, "extend", 1, {"ScriptObject"})) {
        return nullptr;
    }
    const Py_ssize_t end = length(object);
    if (self(object)->setSliceFromSequence(end, end, PyTuple_GET_ITEM(args, 0)) != 0) {
        return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* index(PyObject* object, PyObject* args)
{
    PyObject* value = nullptr;
    if (!PyArg_ParseTuple(args, "O:index", &value)) {
        return nullptr;
    }
    const Py_ssize_t at = self(object)->find(value, 0);
    if (at < 0) {
        PyErr_SetString(PyExc_ValueError, "PyArrayDataInstance.index: value not found");
        return nullptr;
    }
    return PyInt_FromSsize_t(at);
}

PyObject* insert(PyObject* object, PyObject* args)
{
    if (!argumentCount(args, "insert", 2, {"int", "ScriptObject"})) {
        return nullptr;
    }
    int32_t at = 0;
    if (Script::setData(PyTuple_GET_ITEM(args, 0), at, "() argument 1") != 0) {
        return nullptr;
    }
    at = std::max(at, 0);
    ScriptObject single = ScriptObject::steal(PyTuple_Pack(1, PyTuple_GET_ITEM(args, 1)));
    if (self(object)->setSliceFromSequence(at, at, single.get()) != 0) {
        return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* pop(PyObject* object, PyObject* args)
{
    const Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (given > 1) {
        const std::vector<const char*> typeNames{"int"};
        return Script::raiseArgumentError("pop", 0, 1, typeNames);
    }
    int32_t at = -1;
    if (given == 1 && Script::setData(PyTuple_GET_ITEM(args, 0), at, "() argument 1 optionally") != 0) {
        return nullptr;
    }
    PyArrayDataInstance* array = self(object);
    if (array->size() == 0) {
        PyErr_SetString(PyExc_IndexError, "PyArrayDataInstance.pop: empty array");
        return nullptr;
    }
    Py_ssize_t position = at < 0 ? at + Py_ssize_t(array->size()) : at;
    if (position < 0 || position >= Py_ssize_t(array->size())) {
        PyErr_SetString(PyExc_IndexError, "PyArrayDataInstance.pop: index out of range");
        return nullptr;
    }
    ScriptObject removed = array->element(size_t(position));
    ScriptObject none = ScriptObject::steal(PyTuple_New(0));
    if (array->setSliceFromSequence(position, position + 1, none.get()) != 0) {
        return nullptr;
    }
    return removed.release();
}

PyObject* remove(PyObject* object, PyObject* args)
{
    if (!argumentCount(args, "remove", 1, {"ScriptObject"})) {
        return nullptr;
    }
    const Py_ssize_t at = self(object)->find(PyTuple_GET_ITEM(args, 0), 0);
    if (at < 0) {
        PyErr_SetString(PyExc_ValueError, "PyArrayDataInstance.remove: value not found");
        return nullptr;
    }
    if (self(object)->setSliceFromSequence(at, at + 1, nullptr) != 0) {
        return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* equalsSeq(PyObject* object, PyObject* args)
{
    if (!argumentCount(args, "equals_seq", 1, {"ScriptObject"})) {
        return nullptr;
    }
    PyObject* other = PyTuple_GET_ITEM(args, 0);
    PyArrayDataInstance* array = self(object);
    if (!isSequence(other) || PySequence_Size(other) != Py_ssize_t(array->size())) {
        PyErr_Clear();
        Py_RETURN_FALSE;
    }
    for (size_t i = 0; i < array->size(); ++i) {
        ScriptObject item = ScriptObject::steal(PySequence_GetItem(other, Py_ssize_t(i)));
        if (!item) {
            PyErr_Clear();
            Py_RETURN_FALSE;
        }
        if (item.get() != array->element(i).get()) {
            const int order = PyObject_Compare(item.get(), array->element(i).get());
            if (PyErr_Occurred() || order != 0) {
                PyErr_Clear();
                Py_RETURN_FALSE;
            }
        }
    }
    Py_RETURN_TRUE;
}

PyObject* reduceEx(PyObject* object, PyObject*)
{
    PyObject* list = self(object)->plainList(0, length(object));
    if (list == nullptr) {
        return nullptr;
    }
    return Script::reduceToFactory("Array", PyTuple_Pack(1, list));
}

// _OVp.Array: unpickling gives the plain list back, which the property's
// type makes an array again when it is assigned.
PyObject* pickleResolve(PyObject*, PyObject* args)
{
    if (!argumentCount(args, "PickleResolve", 1, {"ScriptObject"})) {
        return nullptr;
    }
    PyObject* value = PyTuple_GET_ITEM(args, 0);
    Py_INCREF(value);
    return value;
}
const PyModuleMethodLink arrayFactoryLink("_OVp", "Array", &pickleResolve, METH_VARARGS);

PySequenceMethods sequenceMethods = [] {
    PySequenceMethods methods{};
    methods.sq_length = &length;
    methods.sq_concat = &concat;
    methods.sq_repeat = &repeat;
    methods.sq_item = &item;
    methods.sq_slice = &slice;
    methods.sq_ass_item = &assignItem;
    methods.sq_ass_slice = &assignSlice;
    methods.sq_contains = &contains;
    methods.sq_inplace_concat = &inplaceConcat;
    methods.sq_inplace_repeat = &inplaceRepeat;
    return methods;
}();

PyMethodDef methods[] = {
    {"append", &append, METH_VARARGS, nullptr},          {"count", &count, METH_VARARGS, nullptr},
    {"extend", &extend, METH_VARARGS, nullptr},          {"index", &index, METH_VARARGS, nullptr},
    {"insert", &insert, METH_VARARGS, nullptr},          {"pop", &pop, METH_VARARGS, nullptr},
    {"remove", &remove, METH_VARARGS, nullptr},          {"equals_seq", &equalsSeq, METH_VARARGS, nullptr},
    {"__reduce_ex__", &reduceEx, METH_VARARGS, nullptr}, {},
};

PyGetSetDef attributes[] = {
    {const_cast<char*>("strictSize"), &getStrictSize, &Script::readOnlyAttribute, nullptr,
     const_cast<char*>("strictSize")},
    {},
};

} // namespace

PyTypeObject PyArrayDataInstance::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyArrayDataInstance", sizeof(PyArrayDataInstance));
    type.tp_as_sequence = &sequenceMethods;
    type.tp_repr = &repr;
    type.tp_richcompare = &richCompare;
    type.tp_hash = &PyObject_HashNotImplemented;
    type.tp_methods = methods;
    type.tp_getset = attributes;
    return type;
}();

PyArrayDataInstance::PyArrayDataInstance(DataTypePtr arrayType, DataTypePtr elementType, int fixedSize, size_t count)
    : IntermediatePropertyOwner(&s_type_), arrayType_(std::move(arrayType)), elementType_(std::move(elementType)),
      fixedSize_(fixedSize), values_(count)
{
}

PyArrayDataInstance::~PyArrayDataInstance()
{
    for (ScriptObject& value : values_) {
        if (value) {
            elementType_->detach(std::move(value));
        }
    }
}

bool PyArrayDataInstance::initElement(size_t index, ScriptObject value)
{
    if (index >= values_.size()) {
        return false;
    }
    ScriptObject attached = elementType_->attach(std::move(value), this, int(index));
    if (!attached) {
        return false;
    }
    if (values_[index]) {
        elementType_->detach(std::move(values_[index]));
    }
    values_[index] = std::move(attached);
    return true;
}

bool PyArrayDataInstance::initElements(PyObject* sequence)
{
    const Py_ssize_t length = PySequence_Size(sequence);
    if (length < 0 || size_t(length) != values_.size() || (fixedSize_ != 0 && length != fixedSize_)) {
        PyErr_Clear();
        return false;
    }
    for (Py_ssize_t i = 0; i < length; ++i) {
        ScriptObject item = ScriptObject::steal(PySequence_GetItem(sequence, i));
        if (!item || !initElement(size_t(i), std::move(item))) {
            PyErr_Clear();
            return false;
        }
    }
    return true;
}

Py_ssize_t PyArrayDataInstance::find(PyObject* value, Py_ssize_t start) const
{
    const Py_ssize_t count = Py_ssize_t(values_.size());
    for (Py_ssize_t i = std::max<Py_ssize_t>(start, 0); i < count; ++i) {
        if (values_[size_t(i)].get() == value) {
            return i;
        }
    }
    for (Py_ssize_t i = std::max<Py_ssize_t>(start, 0); i < count; ++i) {
        if (Py_EnterRecursiveCall(const_cast<char*>(" in cmp")) != 0) {
            PyErr_Clear();
            return -1;
        }
        const int order = PyObject_Compare(values_[size_t(i)].get(), value);
        Py_LeaveRecursiveCall();
        if (PyErr_Occurred()) {
            PyErr_Clear();
            continue;
        }
        if (order == 0) {
            return i;
        }
    }
    return -1;
}

PyObject* PyArrayDataInstance::item(Py_ssize_t index) const
{
    if (index < 0 || size_t(index) >= values_.size()) {
        PyErr_SetString(PyExc_IndexError, "Array index out of range");
        return nullptr;
    }
    return orNone(values_[size_t(index)]);
}

int PyArrayDataInstance::assignItem(Py_ssize_t index, PyObject* value)
{
    if (index < 0 || size_t(index) >= values_.size()) {
        PyErr_SetString(PyExc_IndexError, "Array assignment index out of range");
        return -1;
    }
    if (value == nullptr) {
        return setSliceFromSequence(index, index + 1, nullptr);
    }
    if (!replaceOwnedValue(values_[size_t(index)], ScriptObject::borrow(value), *elementType_, int(index))) {
        if (!PyErr_Occurred()) {
            PyErr_Format(PyExc_TypeError, "Array elements must be set to type %s (setting index %zd)",
                         elementType_->typeName().c_str(), index);
        }
        return -1;
    }
    return 0;
}

PyObject* PyArrayDataInstance::plainList(Py_ssize_t start, Py_ssize_t end) const
{
    const Py_ssize_t count = Py_ssize_t(values_.size());
    start = std::clamp<Py_ssize_t>(start, 0, count);
    end = std::clamp<Py_ssize_t>(end, start, count);
    PyObject* list = PyList_New(end - start);
    if (list == nullptr) {
        return nullptr;
    }
    for (Py_ssize_t i = start; i < end; ++i) {
        PyList_SET_ITEM(list, i - start, orNone(values_[size_t(i)]));
    }
    return list;
}

bool PyArrayDataInstance::collectElements(PyObject* sequence, std::vector<ScriptObject>& elements) const
{
    if (sequence == nullptr) {
        return true;
    }
    if (!isSequence(sequence)) {
        PyErr_SetString(PyExc_TypeError, "PyArrayDataInstance slices can only be assigned to a sequence");
        return false;
    }
    const Py_ssize_t length = PySequence_Size(sequence);
    if (length < 0) {
        return false;
    }
    for (Py_ssize_t i = 0; i < length; ++i) {
        ScriptObject item = ScriptObject::steal(PySequence_GetItem(sequence, i));
        if (!item) {
            return false;
        }
        if (!elementType_->isSameType(item)) {
            PyErr_Format(PyExc_TypeError, "Array elements must be set to type %s", elementType_->typeName().c_str());
            return false;
        }
        elements.push_back(std::move(item));
    }
    return true;
}

int PyArrayDataInstance::setSliceFromSequence(Py_ssize_t start, Py_ssize_t end, PyObject* sequence)
{
    std::vector<ScriptObject> elements;
    if (!collectElements(sequence, elements)) {
        return -1;
    }
    const Py_ssize_t count = Py_ssize_t(values_.size());
    if (!setSlice(int(std::clamp<Py_ssize_t>(start, 0, count)), int(std::clamp<Py_ssize_t>(end, 0, count)), elements,
                  true)) {
        if (!PyErr_Occurred()) {
            PyErr_SetString(PyExc_TypeError, "Failed to set slice");
        }
        return -1;
    }
    return 0;
}

void PyArrayDataInstance::removeRange(size_t start, size_t end, ScriptObject* removed)
{
    if (removed != nullptr) {
        *removed = ScriptObject::steal(PyTuple_New(Py_ssize_t(end - start)));
        for (size_t i = start; i < end; ++i) {
            PyTuple_SET_ITEM(removed->get(), Py_ssize_t(i - start), values_[i].newRef());
        }
    }
    for (size_t i = start; i < end; ++i) {
        elementType_->detach(std::move(values_[i]));
    }
    values_.erase(values_.begin() + std::ptrdiff_t(start), values_.begin() + std::ptrdiff_t(end));
}

bool PyArrayDataInstance::setSlice(int start, int end, const std::vector<ScriptObject>& newValues, bool report,
                                   ScriptObject* removed)
{
    const int count = int(values_.size());
    start = std::clamp(start, 0, count);
    end = std::clamp(end, start, count);
    const int added = int(newValues.size());
    if (fixedSize_ != 0 && end - start != added) {
        OV_LOG_TEXT(Logging::Level::Info, "Other",
                    "PyArrayDataInstance::setSlice: slice assignment would create array of wrong size");
        return false;
    }
    SlicePropertyChange change(*elementType_, start, end, count, newValues);
    if (report) {
        TopLevelPropertyOwner* topLevelOwner = nullptr;
        if (findTopLevelOwner(change, topLevelOwner) && topLevelOwner != nullptr) {
            topLevelOwner->reportOwnedChange(change);
        }
    }
    // The new values are held apart first: a slice of itself stays sound.
    const std::vector<ScriptObject> incoming(newValues);
    removeRange(size_t(start), size_t(end), removed);
    values_.insert(values_.begin() + start, size_t(added), ScriptObject());
    for (int j = 0; j < added; ++j) {
        values_[size_t(start + j)] = elementType_->attach(incoming[size_t(j)], this, start + j);
    }
    for (size_t i = size_t(start + added); i < values_.size(); ++i) {
        if (values_[i]) {
            ScriptObject value = values_[i];
            elementType_->detach(value);
            values_[i] = elementType_->attach(value, this, int(i));
        }
    }
    return true;
}

PropertyOwnerBase* PyArrayDataInstance::getChildPropertyOwner(int index) const
{
    if (index < 0 || size_t(index) >= values_.size()) {
        OV_LOGF(Logging::Level::Error, "Other",
                "PyArrayDataInstance::getChildPropertyOwner: Bad index %d. size = %zd\n", index, values_.size());
        return nullptr;
    }
    return elementType_->asOwner(values_[size_t(index)]);
}

ScriptObject PyArrayDataInstance::setOwnedProperty(int index, BinaryIStream& data)
{
    // A server index past the last element touches nothing.
    if (index < 0 || size_t(index) >= values_.size()) {
        return {};
    }
    ScriptDataSink sink;
    if (!elementType_->createFromStream(data, sink, false)) {
        return {};
    }
    ScriptObject newValue = sink.result();
    ScriptObject old = values_[size_t(index)];
    if (newValue.get() != old.get()) {
        elementType_->detach(old);
        values_[size_t(index)] = elementType_->attach(std::move(newValue), this, index);
    }
    return old;
}

ScriptObject PyArrayDataInstance::setOwnedSlice(int startIndex, int endIndex, BinaryIStream& data)
{
    if (endIndex < startIndex) {
        OV_LOGF(Logging::Level::Error, "Other",
                "PyArrayDataInstance::setOwnedSlice: Invalid values. startIndex = %d. endIndex = %d. values = %zu "
                "data.remainingLength = %d\n",
                startIndex, endIndex, values_.size(), data.remainingLength());
    }
    std::vector<ScriptObject> elements;
    while (data.remainingLength() > 0) {
        ScriptDataSink sink;
        if (!elementType_->createFromStream(data, sink, false)) {
            OV_LOG_TEXT(Logging::Level::Error, "Other", "PyArrayDataInstance::setOwnedSlice: Unable to create slice\n");
            return {};
        }
        elements.push_back(sink.result());
    }
    ScriptObject removed;
    if (!setSlice(startIndex, endIndex, elements, false, &removed)) {
        return {};
    }
    return removed;
}

ScriptObject PyArrayDataInstance::childScriptKey(int index) const
{
    return ScriptObject::steal(PyInt_FromLong(index));
}

} // namespace OV
