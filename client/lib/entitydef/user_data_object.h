#pragma once

// User data objects: typed objects that a space's content places, with a
// 128-bit id, a placement and property values. Each CLIENT type of
// "scripts/user_data_objects.xml" gets the script class of its module
// (derived from "UserDataObject"); objects are shared by id and published
// in Orvane.userDataObjects while a chunk holds them.
//
// "UserDataObject" is a script type that scripts subclass, so its objects
// are allocated by the class's allocator (with the subclass's instance
// dictionary) rather than by `new`: the object is a plain PyObject head
// followed by its fields, which are constructed and destroyed in place.

#include <Python.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "cstdmf/smart_pointer.h"
#include "cstdmf/unique_id.h"
#include "cstdmf/vector3.h"
#include "entitydef/user_data_object_description.h"
#include "pyscript/script_object.h"

namespace OV {

class UserDataObjectType final : public SafeReferenceCountBase<StandardDeleter> {
public:
    UserDataObjectType(std::unique_ptr<UserDataObjectDescription> description, ScriptObject scriptClass)
        : description_(std::move(description)), scriptClass_(std::move(scriptClass))
    {
    }

    // Builds the CLIENT types of "scripts/user_data_objects.xml" (none when
    // the file is missing); false when the list fails to parse (then no type
    // is made) or a class cannot be found (the others are made).
    static bool load();
    // The loaded type of that name, or null.
    static SmartPointer<UserDataObjectType> find(const std::string& name);
    static bool isNonClientType(const std::string& name);

    // A new unloaded object of the type's class with the id, or empty.
    ScriptObject newUserDataObject(const UniqueID& guid);

    const UserDataObjectDescription& description() const { return *description_; }

private:
    std::unique_ptr<UserDataObjectDescription> description_;
    ScriptObject scriptClass_;
};

// Where a chunk places an object.
struct UserDataObjectPlacement {
    UniqueID guid;
    Vector3 position;
    float roll = 0.f;
    float pitch = 0.f;
    float yaw = 0.f;
    // One child per property value; may be none.
    DataSectionPtr properties;
};

struct UserDataObject : PyObject {
    SmartPointer<UserDataObjectType> type;
    UniqueID guid;
    Vector3 position;
    float roll = 0.f;
    float pitch = 0.f;
    float yaw = 0.f;
    bool isLoaded = false;
    int32_t chunkRefCount = 0;

    static PyTypeObject s_type_;
    static bool Check(PyObject* object) { return PyObject_TypeCheck(object, &s_type_) != 0; }

    // The object of the placement's id, loaded (values, collection,
    // __init__) unless it already is; empty when it cannot be made.
    static ScriptObject findOrLoad(const UserDataObjectPlacement& placement, SmartPointer<UserDataObjectType> type);
    // Withdraws it from Orvane.userDataObjects (the chunk item clears
    // isLoaded first).
    void removeFromCollection();

    // The objects by id (no references held), for tests and lookups.
    static UserDataObject* find(const UniqueID& guid);
};

} // namespace OV
