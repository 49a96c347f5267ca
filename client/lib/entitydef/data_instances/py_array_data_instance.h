#pragma once

// The script value of an ARRAY: a list of elements of one data type,
// optionally of a fixed length. Every element is put in place through the
// element type's attach with its index, so nested values know their owner;
// the array is itself a property owner, taking server-side element and
// slice changes and recording script-side ones. Scripts cannot make one
// directly: the script data sink and the ARRAY type's attach do.

#include <vector>

#include "entitydef/data_type.h"
#include "entitydef/property_owner.h"

namespace OV {

class PyArrayDataInstance final : public IntermediatePropertyOwner {
public:
    // `arrayType` is the ARRAY type the array is made for; `count` places,
    // empty until filled.
    PyArrayDataInstance(DataTypePtr arrayType, DataTypePtr elementType, int fixedSize, size_t count);
    ~PyArrayDataInstance() override;

    static bool Check(PyObject* object) { return PyObject_TypeCheck(object, &s_type_); }
    static PyTypeObject s_type_;

    const DataType* arrayType() const { return arrayType_.get(); }
    const DataType& elementType() const { return *elementType_; }
    int fixedSize() const { return fixedSize_; }
    size_t size() const { return values_.size(); }
    const ScriptObject& element(size_t index) const { return values_[index]; }
    // Attaches `value` into place `index`, replacing what was there.
    bool initElement(size_t index, ScriptObject value);
    // Fills a new array from a sequence of its own length; false (nothing
    // filled) when the lengths disagree or an element is refused.
    bool initElements(PyObject* sequence);

    // The one change of a run of elements [start, end) into `newValues`;
    // `removed` receives the old elements as a tuple when asked for.
    bool setSlice(int start, int end, const std::vector<ScriptObject>& newValues, bool report,
                  ScriptObject* removed = nullptr);
    // A slice assignment from scripts; a null sequence deletes. 0 or -1 with
    // a script error set.
    int setSliceFromSequence(Py_ssize_t start, Py_ssize_t end, PyObject* sequence);

    int ownedPropertyCount() const override { return int(values_.size()); }
    PropertyOwnerBase* getChildPropertyOwner(int index) const override;
    ScriptObject setOwnedProperty(int index, BinaryIStream& data) override;
    ScriptObject setOwnedSlice(int startIndex, int endIndex, BinaryIStream& data) override;
    ScriptObject childScriptKey(int index) const override;

    // Script face.
    Py_ssize_t find(PyObject* value, Py_ssize_t start) const;
    PyObject* item(Py_ssize_t index) const;
    int assignItem(Py_ssize_t index, PyObject* value);
    PyObject* plainList(Py_ssize_t start, Py_ssize_t end) const;

private:
    bool collectElements(PyObject* sequence, std::vector<ScriptObject>& elements) const;
    void removeRange(size_t start, size_t end, ScriptObject* removed);

    DataTypePtr arrayType_;
    DataTypePtr elementType_;
    int fixedSize_;
    std::vector<ScriptObject> values_;
};

} // namespace OV
