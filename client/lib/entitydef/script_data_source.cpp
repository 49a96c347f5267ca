#include "entitydef/script_data_source.h"

#include <Python.h>

#include "cstdmf/log.h"
#include "entitydef/data_type.h"
#include "entitydef/user_data_object.h"
#include "pyscript/init_time_job.h"
#include "pyscript/script_data.h"

namespace OV {

namespace {

constexpr const char* kCategory = "DataDescription";

// The converters have no 16-bit unsigned form: the int rule, then the
// range check the narrow forms make.
int convert(PyObject* object, uint16_t& value, const char* name)
{
    int32_t wide = 0;
    if (Script::setData(object, wide, name) != 0) {
        return -1;
    }
    if (wide < 0 || wide > 0xFFFF) {
        PyErr_SetString(PyExc_TypeError, "Integer is out of range");
        return -1;
    }
    value = uint16_t(wide);
    return 0;
}

template <class T>
int convert(PyObject* object, T& value, const char* name)
{
    return Script::setData(object, value, name);
}

// Drops the script objects every data type holds before the interpreter
// stops.
class EntityDefFiniTimeJob final : public Script::FiniTimeJob {
public:
    EntityDefFiniTimeJob() : FiniTimeJob(1) {}
    void fini() override
    {
        DataType::forEachType([](DataType& type) { type.clearScriptBindings(); });
    }
};
const EntityDefFiniTimeJob entityDefFiniTimeJob;

} // namespace

ScriptDataSource::ScriptDataSource(ScriptObject root) : root_(std::move(root)) {}

ScriptDataSource::~ScriptDataSource() = default;

template <class T>
bool ScriptDataSource::readValue(T& value)
{
    if (state_ != Collection::None) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "ScriptDataSource::read: Tried to read a value when already reading a collection.\n");
        return false;
    }
    const ScriptObject& object = current();
    if (!object) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory, "getFromObject<>: Tried to get value from unset object\n");
        return false;
    }
    if (convert(object.get(), value, "") != 0) {
        ScriptErrorPrint().handleError();
        return false;
    }
    return true;
}

template <class V>
bool ScriptDataSource::readVector(V& value)
{
    constexpr Py_ssize_t n = Py_ssize_t(sizeof(V) / sizeof(float));
    if (state_ != Collection::None) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "ScriptDataSource::read: Tried to read a value when already reading a collection.\n");
        return false;
    }
    PyObject* object = current().get();
    if (object == nullptr) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory, "getFromObject<>: Tried to get value from unset object\n");
        return false;
    }
    const ScriptErrorPrint policy("getFromObject");
    if (PySequence_Check(object) && PySequence_Size(object) == n) {
        V parsed;
        for (Py_ssize_t i = 0; i < n; ++i) {
            ScriptObject item = ScriptObject::steal(PySequence_GetItem(object, i));
            if (!item || Script::setData(item.get(), parsed[int(i)], "") != 0) {
                policy.handleError();
                return false;
            }
        }
        value = parsed;
        return true;
    }
    PyErr_Clear();
    if (Script::setData(object, value, "") != 0) {
        policy.handleError();
        return false;
    }
    return true;
}

bool ScriptDataSource::read(UniqueID& value)
{
    // Ids come only from user data objects (or objects of their subclasses).
    PyObject* object = current().get();
    if (object == nullptr || !UserDataObject::Check(object)) {
        return false;
    }
    value = static_cast<UserDataObject*>(object)->guid;
    return true;
}

bool ScriptDataSource::read(Vector4& value)
{
    return readVector(value);
}
bool ScriptDataSource::read(Vector3& value)
{
    return readVector(value);
}
bool ScriptDataSource::read(Vector2& value)
{
    return readVector(value);
}
bool ScriptDataSource::read(std::u16string& value)
{
    return readValue(value);
}
bool ScriptDataSource::read(std::string& value)
{
    return readValue(value);
}
bool ScriptDataSource::read(int64_t& value)
{
    return readValue(value);
}
bool ScriptDataSource::read(int32_t& value)
{
    return readValue(value);
}
bool ScriptDataSource::read(int16_t& value)
{
    return readValue(value);
}
bool ScriptDataSource::read(int8_t& value)
{
    return readValue(value);
}
bool ScriptDataSource::read(uint64_t& value)
{
    return readValue(value);
}
bool ScriptDataSource::read(uint32_t& value)
{
    return readValue(value);
}
bool ScriptDataSource::read(uint16_t& value)
{
    return readValue(value);
}
bool ScriptDataSource::read(uint8_t& value)
{
    return readValue(value);
}
bool ScriptDataSource::read(double& value)
{
    return readValue(value);
}
bool ScriptDataSource::read(float& value)
{
    return readValue(value);
}

ScriptObject ScriptDataSource::readObject()
{
    ScriptObject value;
    return readValue(value) ? value : ScriptObject();
}

bool ScriptDataSource::readBlob(std::string& value)
{
    return readValue(value);
}

bool ScriptDataSource::readNone(bool& isNone)
{
    const ScriptObject& object = current();
    if (!object) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "ScriptDataSource::readNone: Tried to get value from unset object\n");
        return false;
    }
    isNone = object.get() == Py_None;
    return true;
}

bool ScriptDataSource::beginSequence(size_t& count)
{
    if (state_ != Collection::None) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "ScriptDataSource::beginSequence: Tried to read a sequence when already reading a "
                    "collection.\n");
        return false;
    }
    PyObject* object = current().get();
    if (object == nullptr) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "ScriptDataSource::beginSequence: Tried to read a non-existent object.\n");
        return false;
    }
    const Py_ssize_t length = PySequence_Check(object) ? PySequence_Size(object) : -1;
    if (length < 0) {
        PyErr_Clear();
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "ScriptDataSource::beginSequence: Tried to read a count from a non-sequence.\n");
        return false;
    }
    count = size_t(length);
    state_ = Collection::Sequence;
    return true;
}

bool ScriptDataSource::enterItem(size_t index)
{
    PyObject* object = current().get();
    if (object == nullptr || !PySequence_Check(object) || state_ != Collection::Sequence) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "ScriptDataSource::enterItem: Tried to enter an item of a non-sequence.\n");
        return false;
    }
    ScriptObject item = ScriptObject::steal(PySequence_GetItem(object, Py_ssize_t(index)));
    if (!item) {
        return false;
    }
    stack_.push_back({std::move(item), state_});
    state_ = Collection::None;
    return true;
}

bool ScriptDataSource::leave(const char* message)
{
    if (stack_.empty()) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory, message);
        return false;
    }
    state_ = stack_.back().savedState;
    stack_.pop_back();
    return true;
}

bool ScriptDataSource::leaveItem()
{
    return leave("ScriptDataSource::leaveItem: Tried to leave an item of a non-sequence.\n");
}

bool ScriptDataSource::leaveField()
{
    return leave("ScriptDataSource::leaveField: Tried to leave an item of a non-sequence.\n");
}

bool ScriptDataSource::beginDictionary(const ScriptDictionaryType* type)
{
    if (state_ != Collection::None) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "ScriptDataSource::beginDictionary: Tried to read a dictionary when already reading a "
                    "collection.\n");
        return false;
    }
    PyObject* object = current().get();
    if (object == nullptr) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "ScriptDataSource::beginDictionary: Tried to read a non-existent object.\n");
        return false;
    }
    if (type != nullptr && type->hasCustomClass()) {
        ScriptObject instance = type->createInstanceFromCustomClass(current());
        if (!instance) {
            OV_LOG_TEXT(Logging::Level::Error, kCategory,
                        "ScriptDataSource::beginDictionary: Failed to convert a custom-FIXED_DICT into a "
                        "PyFixedDictDataInstance.\n");
            return false;
        }
        (stack_.empty() ? root_ : stack_.back().object) = std::move(instance);
        object = current().get();
    }
    if (!PyMapping_Check(object)) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "ScriptDataSource::beginDictionary: Tried to read a non-mapping.\n");
        return false;
    }
    state_ = Collection::Dictionary;
    return true;
}

bool ScriptDataSource::enterField(const std::string& name)
{
    if (state_ != Collection::Dictionary) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "ScriptDataSource::enterField: Tried to enter a field when not reading a map.\n");
        return false;
    }
    PyObject* object = current().get();
    if (object == nullptr) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "ScriptDataSource::enterField: Tried to enter a field of a non-existent object.\n");
        return false;
    }
    if (!PyMapping_Check(object)) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "ScriptDataSource::enterField: Tried to enter a field of a non-mapping.\n");
        return false;
    }
    ScriptObject item = ScriptObject::steal(PyMapping_GetItemString(object, const_cast<char*>(name.c_str())));
    if (!item) {
        ScriptErrorPrint().handleError();
        return false;
    }
    stack_.push_back({std::move(item), state_});
    state_ = Collection::None;
    return true;
}

namespace {

// Whether a custom read may go on; logs why not.
bool customReadAllowed(int state, const ScriptObject& current, const char* collectionMessage)
{
    if (state != 0) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory, collectionMessage);
        return false;
    }
    if (!current) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "ScriptDataSource::beginDictionaryStream: Tried to read a non-existent object.\n");
        return false;
    }
    return true;
}

} // namespace

bool ScriptDataSource::readCustomType(const ScriptConvertedType& type, SmartPointer<DataSection> section)
{
    return customReadAllowed(int(state_), current(),
                             "ScriptDataSource::readCustomType: Tried to read a USER_TYPE into a DataSection when "
                             "already reading a collection.\n") &&
           type.addObjectToSection(current(), std::move(section));
}

bool ScriptDataSource::readCustomType(const ScriptConvertedType& type, BinaryOStream& stream, bool)
{
    return customReadAllowed(int(state_), current(),
                             "ScriptDataSource::readCustomType: Tried to read a USER_TYPE into a stream when already "
                             "reading a collection.\n") &&
           type.addObjectToStream(current(), stream);
}

namespace {

ScriptObject instanceOfCustom(const ScriptDictionaryType& type, const ScriptObject& value)
{
    ScriptObject instance = type.createInstanceFromCustomClass(value);
    if (!instance) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "getStreamForDictionary: FixedDictDataType::createInstanceFromCustomClass failed\n");
    }
    return instance;
}

} // namespace

bool ScriptDataSource::readCustomType(const ScriptDictionaryType& type, SmartPointer<DataSection> section)
{
    if (!customReadAllowed(int(state_), current(),
                           "ScriptDataSource::readCustomType: Tried to read a FIXED_DICT into a DataSection when "
                           "already reading a collection.\n")) {
        return false;
    }
    if (!type.hasCustomClass()) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "ScriptDataSink::readCustomType: Tried to read a FIXED_DICT into a DataSection without a custom "
                    "implementation.\n");
        return false;
    }
    ScriptObject instance = instanceOfCustom(type, current());
    return instance && type.addInstanceToSection(instance, std::move(section));
}

bool ScriptDataSource::readCustomType(const ScriptDictionaryType& type, BinaryOStream& stream, bool persistentOnly)
{
    if (!customReadAllowed(int(state_), current(),
                           "ScriptDataSource::readCustomType: Tried to read a FIXED_DICT into a stream when already "
                           "reading a collection.\n")) {
        return false;
    }
    if (!type.hasCustomClass()) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "ScriptDataSink::readCustomType: Tried to read a FIXED_DICT into a stream without a custom "
                    "implementation.\n");
        return false;
    }
    if (persistentOnly || !type.hasStreamFunctions()) {
        ScriptObject instance = instanceOfCustom(type, current());
        if (!instance) {
            return false;
        }
        type.addInstanceToStream(instance, stream, persistentOnly);
        return true;
    }
    type.addToStreamCustom(current(), stream);
    return true;
}

} // namespace OV
