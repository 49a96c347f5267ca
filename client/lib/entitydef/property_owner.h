#pragma once

// Structured property values (ARRAY and FIXED_DICT, nested to any depth)
// are trees of property owners. From the server down, a nested change walks
// the owners along a path of child indices and the last owner replaces the
// element from the stream. From a script up, the owner that holds a changed
// element records the change, collects the path to the top-level owner and
// reports it there; on the client a top-level value has no owner link, so a
// script-side change is applied locally only.

#include <cstddef>
#include <utility>
#include <vector>

#include "pyscript/py_object_plus.h"
#include "pyscript/script_object.h"

class BinaryIStream;

namespace OV {

class DataType;
class TopLevelPropertyOwner;

// A change made below an owner; lives on the stack of the operation.
class PropertyChange {
public:
    explicit PropertyChange(const DataType& dataType) : dataType_(dataType) {}

    const DataType& dataType() const { return dataType_; }
    // One (index, child count) pair per owner level above the changed
    // owner, top first.
    std::vector<std::pair<int, int>>& path() { return path_; }
    bool isNested() const { return isNested_; }
    void setNested() { isNested_ = true; }
    int rootIndex() const { return rootIndex_; }
    void setRootIndex(int index) { rootIndex_ = index; }

private:
    const DataType& dataType_;
    std::vector<std::pair<int, int>> path_;
    bool isNested_ = false;
    int rootIndex_ = -1;
};

class SinglePropertyChange final : public PropertyChange {
public:
    SinglePropertyChange(const DataType& dataType, int index, int count)
        : PropertyChange(dataType), index_(index), count_(count)
    {
    }
    int index() const { return index_; }
    int count() const { return count_; }

private:
    int index_;
    int count_;
};

class SlicePropertyChange final : public PropertyChange {
public:
    SlicePropertyChange(const DataType& dataType, int startIndex, int endIndex, int count,
                        const std::vector<ScriptObject>& newValues)
        : PropertyChange(dataType), startIndex_(startIndex), endIndex_(endIndex), count_(count), newValues_(newValues)
    {
    }
    int startIndex() const { return startIndex_; }
    int endIndex() const { return endIndex_; }
    int count() const { return count_; }
    const std::vector<ScriptObject>& newValues() const { return newValues_; }

private:
    int startIndex_;
    int endIndex_;
    int count_;
    const std::vector<ScriptObject>& newValues_;
};

class PropertyOwnerBase {
public:
    virtual ~PropertyOwnerBase() = default;

    // Extends the change's path from here upwards and names the top-level
    // owner, if one is reached.
    virtual bool findTopLevelOwner(PropertyChange& change, TopLevelPropertyOwner*& topLevelOwner) = 0;
    virtual int ownedPropertyCount() const = 0;
    // The owner view of a child, or null when it owns nothing.
    virtual PropertyOwnerBase* getChildPropertyOwner(int index) const = 0;
    // Reads child `index` from the stream and puts it in place; the old
    // value, or empty (nothing changed) on failure.
    virtual ScriptObject setOwnedProperty(int index, BinaryIStream& data) = 0;
    // Replaces the children [startIndex, endIndex) with the values filling
    // the rest of the stream; the removed values, or empty when the owner
    // takes no slices.
    virtual ScriptObject setOwnedSlice(int /*startIndex*/, int /*endIndex*/, BinaryIStream& /*data*/) { return {}; }
    // How a script names the child (an index or a field name).
    virtual ScriptObject childScriptKey(int index) const = 0;
};

class TopLevelPropertyOwner : public PropertyOwnerBase {
public:
    // Takes a change made below it; false refuses it.
    virtual bool reportOwnedChange(PropertyChange& change) = 0;
};

// An owner that is itself a script object.
class PropertyOwner : public PyObjectPlus, public PropertyOwnerBase {
public:
    explicit PropertyOwner(PyTypeObject* type) : PyObjectPlus(type) {}

    // Puts a script-supplied value into one child slot: the type's attach
    // decides what is stored (false when it refuses the value, which then
    // stays out); the old value is detached.
    bool replaceOwnedValue(ScriptObject& slot, ScriptObject newValue, const DataType& dataType, int index);
};

// An owner held by another owner: it knows its place there.
class IntermediatePropertyOwner : public PropertyOwner {
public:
    explicit IntermediatePropertyOwner(PyTypeObject* type) : PropertyOwner(type) {}

    PropertyOwnerBase* owner() const { return owner_; }
    int ownerRef() const { return ownerRef_; }
    void setOwner(PropertyOwnerBase* owner, int ownerRef)
    {
        owner_ = owner;
        ownerRef_ = ownerRef;
    }
    void clearOwner() { owner_ = nullptr; }

    bool findTopLevelOwner(PropertyChange& change, TopLevelPropertyOwner*& topLevelOwner) override;

private:
    PropertyOwnerBase* owner_ = nullptr;
    int ownerRef_ = 0;
};

// The owner view over a plain script list of some element type. One shared
// object serves every caller: it is valid until its next rebinding.
class ScriptListPropertyOwner final : public PropertyOwnerBase {
public:
    static ScriptListPropertyOwner& shared();

    // Points the owner at the list; the previous list is released.
    void rebind(ScriptObject list, const DataType& elementType);
    void release();

    bool findTopLevelOwner(PropertyChange&, TopLevelPropertyOwner*&) override { return true; }
    int ownedPropertyCount() const override;
    PropertyOwnerBase* getChildPropertyOwner(int index) const override;
    ScriptObject setOwnedProperty(int index, BinaryIStream& data) override;
    ScriptObject childScriptKey(int index) const override;

private:
    ScriptObject list_;
    const DataType* elementType_ = nullptr;
};

} // namespace OV
