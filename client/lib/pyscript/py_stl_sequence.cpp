#include "pyscript/py_stl_sequence.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

namespace Script {

std::string typeName(const char* mangledName)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangledName, nullptr, nullptr, &status),
                                                          &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangledName);
}

} // namespace Script

namespace {

constexpr int64_t kMaxSize = std::numeric_limits<int32_t>::max();

PySTLSequenceHolderBase& holderOf(PyObject* self)
{
    return static_cast<PySTLSequence*>(static_cast<PyObjectPlus*>(self))->holder();
}

// The length of a script sequence, or -1 with the interpreter's TypeError.
Py_ssize_t lengthOf(PyObject* sequence)
{
    return PySequence_Size(sequence);
}

// Refuses a batch that would take the vector past 32 bits.
bool fits(int64_t newSize)
{
    if (newSize > kMaxSize) {
        PyErr_SetString(PyExc_OverflowError, "PySTLSequence would grow beyond its maximum size");
        return false;
    }
    return true;
}

// setItem for `count` items of `source`, in order; false at the first item
// that cannot be fetched or converted.
bool stageItems(PySTLSequenceHolderBase& holder, PyObject* source, Py_ssize_t count)
{
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* item = PySequence_GetItem(source, i);
        if (item == nullptr) {
            return false;
        }
        const int result = holder.setItem(item);
        Py_DECREF(item);
        if (result != 0) {
            return false;
        }
    }
    return true;
}

int finish(PySTLSequenceHolderBase& holder, bool staged)
{
    if (!staged) {
        holder.rollback();
        return -1;
    }
    return holder.commit() ? 0 : -1;
}

Py_ssize_t length(PyObject* self)
{
    return holderOf(self).size();
}

PyObject* item(PyObject* self, Py_ssize_t index)
{
    PySTLSequenceHolderBase& holder = holderOf(self);
    if (index < 0 || index >= holder.size()) {
        PyErr_SetString(PyExc_IndexError, "PySTLSequence index out of range");
        return nullptr;
    }
    return holder.getItem(int32_t(index));
}

PyObject* slice(PyObject* self, Py_ssize_t from, Py_ssize_t to)
{
    PySTLSequenceHolderBase& holder = holderOf(self);
    const Py_ssize_t size = holder.size();
    from = std::clamp<Py_ssize_t>(from, 0, size);
    to = std::max<Py_ssize_t>(to, 0);
    const Py_ssize_t count = std::min(size, to) - from;
    PyObject* list = PyList_New(std::max<Py_ssize_t>(count, 0));
    for (Py_ssize_t i = 0; list != nullptr && i < count; ++i) {
        PyObject* element = holder.getItem(int32_t(from + i));
        if (element == nullptr) {
            Py_CLEAR(list);
            break;
        }
        PyList_SET_ITEM(list, i, element);
    }
    return list;
}

PyObject* concat(PyObject* self, PyObject* other)
{
    if (!PySequence_Check(other)) {
        PyErr_SetString(PyExc_TypeError, "PySTLSequence: Argument to + must be a sequence");
        return nullptr;
    }
    const Py_ssize_t otherSize = lengthOf(other);
    if (otherSize < 0) {
        return nullptr;
    }
    PySTLSequenceHolderBase& holder = holderOf(self);
    const Py_ssize_t size = holder.size();
    PyObject* list = PyList_New(size + otherSize);
    for (Py_ssize_t i = 0; list != nullptr && i < size + otherSize; ++i) {
        PyObject* element = i < size ? holder.getItem(int32_t(i)) : PySequence_GetItem(other, i - size);
        if (element == nullptr) {
            Py_CLEAR(list);
            break;
        }
        PyList_SET_ITEM(list, i, element);
    }
    return list;
}

PyObject* repeat(PyObject* self, Py_ssize_t times)
{
    PySTLSequenceHolderBase& holder = holderOf(self);
    const Py_ssize_t size = holder.size();
    if (times <= 0 || size == 0) {
        return PyList_New(0);
    }
    if (times > kMaxSize / size) {
        PyErr_SetString(PyExc_OverflowError, "PySTLSequence repetition is too large");
        return nullptr;
    }
    PyObject* list = PyList_New(size * times);
    for (Py_ssize_t i = 0; list != nullptr && i < size; ++i) {
        PyObject* element = holder.getItem(int32_t(i));
        if (element == nullptr) {
            Py_CLEAR(list);
            break;
        }
        for (Py_ssize_t copy = 0; copy < times; ++copy) {
            Py_INCREF(element);
            PyList_SET_ITEM(list, copy * size + i, element);
        }
        Py_DECREF(element);
    }
    return list;
}

int assignItem(PyObject* self, Py_ssize_t index, PyObject* value)
{
    PySTLSequenceHolderBase& holder = holderOf(self);
    if (!holder.writable()) {
        PyErr_SetString(PyExc_TypeError, "Cannot assign an item in a read-only PySTLSequence");
        return -1;
    }
    if (index < 0 || index >= holder.size()) {
        PyErr_SetString(PyExc_IndexError, "PySTLSequence assignment index out of range");
        return -1;
    }
    holder.erase(int32_t(index), int32_t(index) + 1);
    // Without a value (del v[i]) the item goes.
    holder.insert(int32_t(index), value != nullptr ? 1 : 0);
    return finish(holder, value == nullptr || holder.setItem(value) == 0);
}

int assignSlice(PyObject* self, Py_ssize_t from, Py_ssize_t to, PyObject* value)
{
    PySTLSequenceHolderBase& holder = holderOf(self);
    if (!holder.writable()) {
        PyErr_SetString(PyExc_TypeError, "Cannot assign a slice in a read-only PySTLSequence");
        return -1;
    }
    if (value == nullptr || !PySequence_Check(value)) {
        PyErr_SetString(PyExc_TypeError, "PySTLSequence slices can only be assigned to a sequence");
        return -1;
    }
    const Py_ssize_t count = lengthOf(value);
    if (count < 0) {
        return -1;
    }
    const Py_ssize_t size = holder.size();
    from = std::clamp<Py_ssize_t>(from, 0, size);
    to = std::clamp<Py_ssize_t>(to, 0, size);
    const Py_ssize_t erased = from < to ? to - from : 0;
    if (!fits(int64_t(size) - erased + count)) {
        return -1;
    }
    if (erased != 0) {
        holder.erase(int32_t(from), int32_t(to));
    }
    holder.insert(int32_t(from), int32_t(count));
    return finish(holder, stageItems(holder, value, count));
}

int contains(PyObject* self, PyObject* value)
{
    return holderOf(self).contains(value) ? 1 : 0;
}

PyObject* inplaceConcat(PyObject* self, PyObject* other)
{
    PySTLSequenceHolderBase& holder = holderOf(self);
    if (!holder.writable()) {
        PyErr_SetString(PyExc_TypeError, "Cannot do += on a read-only PySTLSequence");
        return nullptr;
    }
    if (!PySequence_Check(other)) {
        PyErr_SetString(PyExc_TypeError, "PySTLSequence: Argument to += must be a sequence");
        return nullptr;
    }
    const Py_ssize_t count = lengthOf(other);
    if (count < 0 || !fits(int64_t(holder.size()) + count)) {
        return nullptr;
    }
    holder.insert(holder.size(), int32_t(count));
    if (finish(holder, stageItems(holder, other, count)) != 0) {
        return nullptr;
    }
    Py_INCREF(self);
    return self;
}

PyObject* inplaceRepeat(PyObject* self, Py_ssize_t times)
{
    PySTLSequenceHolderBase& holder = holderOf(self);
    if (!holder.writable()) {
        PyErr_SetString(PyExc_TypeError, "Cannot do *= on a read-only PySTLSequence");
        return nullptr;
    }
    const int32_t size = holder.size();
    if (times <= 0) {
        holder.erase(0, size);
        holder.insert(0, 0);
        if (!holder.commit()) {
            return nullptr;
        }
    } else {
        if (size != 0 && times - 1 > (kMaxSize - size) / size) {
            PyErr_SetString(PyExc_OverflowError, "PySTLSequence repetition is too large");
            return nullptr;
        }
        holder.insert(size, int32_t(int64_t(size) * (times - 1)));
        bool staged = true;
        for (Py_ssize_t copy = 1; staged && copy < times; ++copy) {
            for (int32_t i = 0; staged && i < size; ++i) {
                PyObject* element = holder.getItem(i);
                staged = element != nullptr && holder.setItem(element) == 0;
                Py_XDECREF(element);
            }
        }
        if (finish(holder, staged) != 0) {
            return nullptr;
        }
    }
    Py_INCREF(self);
    return self;
}

PyObject* repr(PyObject* self)
{
    const int entered = Py_ReprEnter(self);
    if (entered != 0) {
        return entered > 0 ? PyString_FromString("[...]") : nullptr;
    }
    PySTLSequenceHolderBase& holder = holderOf(self);
    std::string text = "[";
    for (int32_t i = 0; i < holder.size(); ++i) {
        PyObject* element = holder.getItem(i);
        PyObject* elementText = element != nullptr ? PyObject_Repr(element) : nullptr;
        Py_XDECREF(element);
        if (elementText == nullptr) {
            break;
        }
        if (i != 0) {
            text += ", ";
        }
        text.append(PyString_AS_STRING(elementText), size_t(PyString_GET_SIZE(elementText)));
        Py_DECREF(elementText);
    }
    text += "]";
    Py_ReprLeave(self);
    if (PyErr_Occurred()) {
        return nullptr;
    }
    return PyString_FromStringAndSize(text.data(), Py_ssize_t(text.size()));
}

PyObject* getLength(PyObject* self, void*)
{
    return PyLong_FromLong(holderOf(self).size());
}

PySequenceMethods sequenceMethods = {
    &length, &concat, &repeat, &item, &slice, &assignItem, &assignSlice, &contains, &inplaceConcat, &inplaceRepeat,
};

PyGetSetDef attributes[] = {
    {const_cast<char*>("length"), &getLength, &Script::readOnlyAttribute, nullptr, const_cast<char*>("length")},
    {},
};

} // namespace

PyTypeObject PySTLSequence::s_type_ = [] {
    PyTypeObject type = Script::makeType("PySTLSequence", sizeof(PySTLSequence));
    type.tp_as_sequence = &sequenceMethods;
    type.tp_repr = &repr;
    type.tp_getset = attributes;
    return type;
}();

PySTLSequence::PySTLSequence(PySTLSequenceHolderBase& holder)
    : PyObjectPlus(&s_type_), holder_(&holder), owner_(holder.owner())
{
    Py_XINCREF(owner_);
}

PySTLSequence::~PySTLSequence()
{
    Py_XDECREF(owner_);
}

int setData(PyObject* object, PySTLSequenceHolderBase& holder, const char* name)
{
    if (!holder.writable()) {
        PyErr_Format(PyExc_TypeError, "%s is a read-only sequence", name);
        return -1;
    }
    if (object == nullptr || !PySequence_Check(object)) {
        PyErr_Format(PyExc_TypeError, "%s must be set to a sequence", name);
        return -1;
    }
    if (PyObject_TypeCheck(object, &PySTLSequence::s_type_) &&
        &static_cast<PySTLSequence*>(static_cast<PyObjectPlus*>(object))->holder() == &holder) {
        return 0;
    }
    const Py_ssize_t count = lengthOf(object);
    if (count < 0 || !fits(count)) {
        return -1;
    }
    holder.erase(0, holder.size());
    holder.insert(0, int32_t(count));
    return finish(holder, stageItems(holder, object, count));
}
