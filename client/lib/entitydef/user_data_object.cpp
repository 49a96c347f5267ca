#include "entitydef/user_data_object.h"

#include <cstdio>
#include <new>
#include <tuple>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "entitydef/user_data_object_description_map.h"
#include "pyscript/init_time_job.h"
#include "pyscript/py_object_plus.h"
#include "pyscript/script.h"
#include "pyscript/script_data.h"
#include "resmgr/ov_resource.h"

namespace OV {

namespace {

constexpr const char* kCategory = "";

struct IdOrder {
    bool operator()(const UniqueID& x, const UniqueID& y) const
    {
        return std::tie(x.a, x.b, x.c, x.d) < std::tie(y.a, y.b, y.c, y.d);
    }
};

struct Tables {
    std::map<std::string, SmartPointer<UserDataObjectType>> types;
    std::set<std::string> nonClientTypes;
    std::map<UniqueID, UserDataObject*, IdOrder> objects;
    // Orvane.userDataObjects: id text -> object, while loaded.
    ScriptObject collection;
};

Tables& tables()
{
    static Tables instance;
    return instance;
}

// Creates Orvane.userDataObjects when the interpreter starts; releases it
// and the types' script classes before it stops.
class UserDataObjectIniter final : public Script::InitTimeJob, public Script::FiniTimeJob {
public:
    UserDataObjectIniter() : Script::InitTimeJob(0), Script::FiniTimeJob(0) {}

    void init() override
    {
        PyObject* orvane = Script::getOrCreateModule("Orvane");
        if (orvane == nullptr) {
            CRITICAL_MSG("Could not add module 'Orvane'.\n");
        }
        tables().collection = ScriptObject::steal(PyDict_New());
        const int failed = PyObject_SetAttrString(orvane, "userDataObjects", tables().collection.get());
        Py_DECREF(orvane);
        if (failed != 0) {
            CRITICAL_MSG("Could not create the 'Orvane.%s' attribute.\n", "userDataObjects");
        }
    }

    void fini() override
    {
        tables().collection.reset();
        tables().types.clear();
    }
};

const UserDataObjectIniter userDataObjectIniter;

ScriptObject importUserDataObjectClass(const std::string& name)
{
    ScriptObject module = ScriptObject::steal(PyImport_ImportModule(name.c_str()));
    if (!module) {
        OV_LOGF(Logging::Level::Info, kCategory,
                "UserDataObjectType::importUserDataObjectClass: Could not load module %s\n", name);
        PyErr_Clear();
        module = ScriptObject::steal(PyImport_ImportModule("Orvane"));
        if (!module) {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "UserDataObjectType::importUserDataObjectClass: Could not load module %s\n", "Orvane");
            PyErr_Clear();
            return {};
        }
    }
    ScriptObject found = ScriptObject::steal(PyObject_GetAttrString(module.get(), name.c_str()));
    if (!found) {
        OV_LOGF(Logging::Level::Info, kCategory,
                "UserDataObjectType::importUserDataObjectClass: Could not find class %s\n", name);
        PyErr_Clear();
        found = ScriptObject::steal(PyObject_GetAttrString(module.get(), "UserDataObject"));
        if (!found) {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "UserDataObjectType::importUserDataObjectClass: Could not find class %s\n", "UserDataObject");
            PyErr_Clear();
            return {};
        }
    }
    const int derives = PyObject_IsSubclass(found.get(), reinterpret_cast<PyObject*>(&UserDataObject::s_type_));
    if (derives == 1) {
        return PyType_Check(found.get()) ? found : ScriptObject();
    }
    if (derives < 0) {
        ScriptErrorPrint().handleError();
    }
    OV_LOGF(Logging::Level::Error, kCategory,
            "UserDataObject::importUserDataObjectClass: %s does not derive from UserDataObject\n", name);
    return {};
}

UserDataObject& self(PyObject* object)
{
    return *static_cast<UserDataObject*>(object);
}

// --- The script type ---

PyObject* getGuid(PyObject* object, void*)
{
    return Script::getData(self(object).guid.toString());
}
PyObject* getPosition(PyObject* object, void*)
{
    return Script::getData(self(object).position);
}
PyObject* getYaw(PyObject* object, void*)
{
    return PyFloat_FromDouble(self(object).yaw);
}
PyObject* getPitch(PyObject* object, void*)
{
    return PyFloat_FromDouble(self(object).pitch);
}
PyObject* getRoll(PyObject* object, void*)
{
    return PyFloat_FromDouble(self(object).roll);
}
PyObject* getDirection(PyObject* object, void*)
{
    const UserDataObject& udo = self(object);
    return Script::getData(Vector3{udo.roll, udo.pitch, udo.yaw});
}

PyGetSetDef readOnly(const char* name, getter get)
{
    return {const_cast<char*>(name), get, &Script::readOnlyAttribute, nullptr, const_cast<char*>(name)};
}

PyGetSetDef udoAttributes[] = {
    readOnly("guid", &getGuid),
    readOnly("position", &getPosition),
    readOnly("yaw", &getYaw),
    readOnly("pitch", &getPitch),
    readOnly("roll", &getRoll),
    readOnly("direction", &getDirection),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

int setAttribute(PyObject* object, PyObject* name, PyObject* value)
{
    UserDataObject& udo = self(object);
    const char* text = PyString_Check(name) ? PyString_AS_STRING(name) : "";
    if (udo.isLoaded && udo.type && udo.type->description().findProperty(text) != nullptr) {
        PyErr_Format(PyExc_AttributeError,
                     "UserDataObject.%s is a persistent UserDataObject property and cannot be changed", text);
        return -1;
    }
    if (text[0] != '_') {
        OV_LOGF(Logging::Level::Info, kCategory,
                "UserDataObject::pySetAttribute: Changing User Data Object attributes is not supported (type: %s, "
                "guid: %s, attribute: %s)\n",
                udo.type ? udo.type->description().name() : std::string(), udo.guid.toString(), text);
    }
    return PyObject_GenericSetAttr(object, name, value);
}

int traverse(PyObject*, visitproc, void*)
{
    return 0;
}

void dealloc(PyObject* object)
{
    PyObject_GC_UnTrack(object);
    UserDataObject& udo = self(object);
    auto& objects = tables().objects;
    if (const auto found = objects.find(udo.guid); found != objects.end() && found->second == &udo) {
        objects.erase(found);
    }
    using TypePointer = SmartPointer<UserDataObjectType>;
    udo.type.~TypePointer();
    UserDataObject::s_type_.tp_free(object);
}

void addToCollection(UserDataObject& udo)
{
    const ScriptObject& collection = tables().collection;
    if (!collection ||
        PyDict_SetItemString(collection.get(), udo.guid.toString().c_str(), static_cast<PyObject*>(&udo)) != 0) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory, "UserDataObject::addToCollection: Adding to dict failed\n");
        PyErr_Clear();
    }
}

void callScriptInit(UserDataObject& udo)
{
    ScriptObject init = ScriptObject::steal(PyObject_GetAttrString(&udo, "__init__"));
    if (!init) {
        PyErr_Clear();
        return;
    }
    ScriptObject result = ScriptObject::steal(PyObject_CallObject(init.get(), nullptr));
    if (!result) {
        OV_LOGF(Logging::Level::Error, kCategory, "%s(%d): Script Error\n", __FILE__, __LINE__);
        PyErr_Print();
    }
}

void load(UserDataObject& udo, const UserDataObjectPlacement& placement, const UserDataObjectType& type)
{
    udo.position = placement.position;
    udo.roll = placement.roll;
    udo.pitch = placement.pitch;
    udo.yaw = placement.yaw;
    ScriptObject dictionary = ScriptObject::steal(PyObject_GetAttrString(&udo, "__dict__"));
    if (!dictionary) {
        OV_LOGF(Logging::Level::Info, kCategory,
                "UserDataObject::init: Could not get __dict__ for user data object guid:%s\n", udo.guid.toString());
        ScriptErrorPrint().handleError();
    } else {
        type.description().addToDictionary(placement.properties, dictionary);
    }
    udo.isLoaded = true;
    addToCollection(udo);
    callScriptInit(udo);
}

} // namespace

PyTypeObject UserDataObject::s_type_ = [] {
    PyTypeObject type{};
    type.ob_refcnt = 1;
    type.ob_type = &PyType_Type;
    type.tp_name = "UserDataObject";
    type.tp_basicsize = Py_ssize_t(sizeof(UserDataObject));
    type.tp_dealloc = &dealloc;
    type.tp_getattro = &PyObject_GenericGetAttr;
    type.tp_setattro = &setAttribute;
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_HAVE_GC;
    type.tp_traverse = &traverse;
    type.tp_getset = udoAttributes;
    type.tp_alloc = &PyType_GenericAlloc;
    type.tp_free = &PyObject_GC_Del;
    return type;
}();

// --- UserDataObjectType ---

bool UserDataObjectType::load()
{
    DataSectionPtr list = OVResource::openSection("scripts/user_data_objects.xml");
    if (!list) {
        OV_LOG_TEXT(Logging::Level::Info, kCategory, "UserDataObjectType::load: No user data object mapping present\n");
        return true;
    }
    UserDataObjectDescriptionMap map;
    if (!map.parse(list)) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "UserDataObjectType::load: Failed to parse UserDataObjectDescriptionMap\n");
        return false;
    }
    if (PyType_Ready(&UserDataObject::s_type_) < 0) {
        ScriptErrorPrint("UserDataObjectType::load").handleError();
    }
    bool ok = true;
    for (auto& [name, description] : map.release()) {
        if (description->domain() != UserDataObjectDescription::kClient) {
            tables().nonClientTypes.insert(name);
            continue;
        }
        ScriptObject scriptClass = importUserDataObjectClass(name);
        if (!scriptClass) {
            ok = false;
            continue;
        }
        tables().types[name] =
            SmartPointer<UserDataObjectType>(new UserDataObjectType(std::move(description), std::move(scriptClass)));
    }
    return ok;
}

SmartPointer<UserDataObjectType> UserDataObjectType::find(const std::string& name)
{
    const auto found = tables().types.find(name);
    return found != tables().types.end() ? found->second : SmartPointer<UserDataObjectType>();
}

bool UserDataObjectType::isNonClientType(const std::string& name)
{
    return tables().nonClientTypes.contains(name);
}

ScriptObject UserDataObjectType::newUserDataObject(const UniqueID& guid)
{
    if (!scriptClass_) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "UserDataObjectType::newUserDataObject: %s is not a cell user data object type.\n",
                description_->name());
        return {};
    }
    auto* scriptType = reinterpret_cast<PyTypeObject*>(scriptClass_.get());
    PyObject* object = scriptType->tp_alloc(scriptType, 0);
    if (object == nullptr) {
        ScriptErrorPrint().handleError();
        OV_LOG_TEXT(Logging::Level::Error, kCategory, "UserDataObjectType::newUserDataObject: Allocation failed\n");
        return {};
    }
    // The allocator zeroed the fields and set the head; construct the
    // members that need it in place.
    auto* udo = static_cast<UserDataObject*>(object);
    new (&udo->type) SmartPointer<UserDataObjectType>(this);
    udo->guid = guid;
    udo->position = Vector3{};
    udo->isLoaded = false;
    udo->chunkRefCount = 0;
    tables().objects[guid] = udo;
    return ScriptObject::steal(object);
}

// --- UserDataObject ---

ScriptObject UserDataObject::findOrLoad(const UserDataObjectPlacement& placement, SmartPointer<UserDataObjectType> type)
{
    if (UserDataObject* existing = find(placement.guid)) {
        if (existing->isLoaded) {
            const Vector3& old = existing->position;
            const Vector3& now = placement.position;
            if (old.x != now.x || old.y != now.y || old.z != now.z) {
                OV_LOGF(Logging::Level::Error, kCategory,
                        "UserDataObject::findOrLoad: Reusing UDO %s but positions do not match. Old (%.2f, %.2f, "
                        "%.2f). New (%.2f, %.2f, %.2f)\n",
                        placement.guid.toString(), old.x, old.y, old.z, now.x, now.y, now.z);
            }
        } else if (type) {
            load(*existing, placement, *type);
        }
        return ScriptObject::borrow(existing);
    }
    if (!type) {
        return {};
    }
    ScriptObject object = type->newUserDataObject(placement.guid);
    if (object) {
        load(*static_cast<UserDataObject*>(object.get()), placement, *type);
    }
    return object;
}

void UserDataObject::removeFromCollection()
{
    const ScriptObject& collection = tables().collection;
    if (!collection || PyDict_DelItemString(collection.get(), guid.toString().c_str()) != 0) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "UserDataObject::removeFromCollection: Failed to removed '%s' from dictionary\n", guid.toString());
        PyErr_Clear();
    }
}

UserDataObject* UserDataObject::find(const UniqueID& guid)
{
    const auto found = tables().objects.find(guid);
    return found != tables().objects.end() ? found->second : nullptr;
}

} // namespace OV
