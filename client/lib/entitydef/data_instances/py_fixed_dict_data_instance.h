#pragma once

// The script value of a FIXED_DICT: one value per field of its type, in the
// type's field order. Scripts use it as a dictionary with fixed keys and as
// an object whose attributes are the fields. Each field value is put in
// place through the field type's attach, so nested values know their owner;
// the instance is itself a property owner. Scripts cannot make one directly.

#include <string>
#include <vector>

#include "entitydef/data_instances/fixed_dict_fields.h"
#include "entitydef/property_owner.h"

namespace OV {

class PyFixedDictDataInstance final : public IntermediatePropertyOwner {
public:
    // `dataType` is the FIXED_DICT type, `fields` its field list (which the
    // type keeps); every field starts empty.
    PyFixedDictDataInstance(DataTypePtr dataType, const FixedDictFields& fields);
    // A copy of another instance's values, attached to this one.
    PyFixedDictDataInstance(DataTypePtr dataType, const FixedDictFields& fields, const PyFixedDictDataInstance& other);
    ~PyFixedDictDataInstance() override;

    static PyTypeObject s_type_;
    // Any FIXED_DICT value, whatever its type.
    static bool isFixedDictValue(PyObject* object) { return object != nullptr && PyObject_TypeCheck(object, &s_type_); }
    // A value of that very type.
    static bool isInstanceOfType(PyObject* object, const DataType* dataType);

    const DataType* dataType() const { return dataType_.get(); }
    const FixedDictFields& fields() const { return fields_; }
    const ScriptObject& value(size_t index) const { return values_[index]; }

    // Stores the field type's attach of the value; logs when refused.
    void initFieldValue(int index, ScriptObject value);
    // Stores a value the field type took before through initFieldValue,
    // unchanged, and that no owner holds (a shared immutable default).
    void setAcceptedValue(size_t index, ScriptObject value) { values_[index] = std::move(value); }
    PyObject* getFieldByName(const std::string& name) const;
    int setFieldByName(const std::string& name, PyObject* value);

    int ownedPropertyCount() const override { return int(values_.size()); }
    PropertyOwnerBase* getChildPropertyOwner(int index) const override;
    ScriptObject setOwnedProperty(int index, BinaryIStream& data) override;
    ScriptObject childScriptKey(int index) const override;

private:
    DataTypePtr dataType_;
    const FixedDictFields& fields_;
    std::vector<ScriptObject> values_;
};

} // namespace OV
