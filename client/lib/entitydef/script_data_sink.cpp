#include "entitydef/script_data_sink.h"

#include <Python.h>

#include "cstdmf/log.h"
#include "pyscript/script_data.h"

namespace OV {

namespace {

constexpr const char* kCategory = "DataDescription";

ScriptObject created(PyObject* object)
{
    return ScriptObject::steal(object);
}

} // namespace

ScriptDataSink::ScriptDataSink() = default;

ScriptDataSink::~ScriptDataSink() = default;

ScriptObject ScriptDataSink::result() const
{
    return state_ == Building::RefusedCustomDictionary ? ScriptObject() : result_;
}

bool ScriptDataSink::inStructure(const char* message) const
{
    if (state_ == Building::Value) {
        return false;
    }
    OV_LOG_TEXT(Logging::Level::Error, kCategory, message);
    return true;
}

bool ScriptDataSink::setPosition(ScriptObject value)
{
    ScriptObject& place = position();
    if (place) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory, "setObject<>: Tried to set value for already-set object\n");
        return false;
    }
    place = value ? std::move(value) : ScriptObject::borrow(Py_None);
    if (!place) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory, "setObject<>: Failed to set value\n");
        return false;
    }
    return true;
}

bool ScriptDataSink::write(ScriptObject value)
{
    if (inStructure("ScriptDataSink::write: Tried to write a value whenalready writing a structure.\n")) {
        return false;
    }
    return setPosition(std::move(value));
}

bool ScriptDataSink::write(const UniqueID& value)
{
    if (inStructure("ScriptDataSink::write: Tried to write a UniqueID when already writing a structure.\n")) {
        return false;
    }
    // An id replaces whatever the position holds.
    ScriptObject text = created(Script::getData(value.toString()));
    if (!text) {
        PyErr_Clear();
        return false;
    }
    position() = std::move(text);
    return true;
}

bool ScriptDataSink::write(const Vector4& value)
{
    return writeMade("ScriptDataSink::write: Tried to write a Vector4 when already writing a structure.\n",
                     [&] { return Script::getData(value); });
}

bool ScriptDataSink::write(const Vector3& value)
{
    return writeMade("ScriptDataSink::write: Tried to write a Vector3 when already writing a structure.\n",
                     [&] { return Script::getData(value); });
}

bool ScriptDataSink::write(const Vector2& value)
{
    return writeMade("ScriptDataSink::write: Tried to write a Vector2 when already writing a structure.\n",
                     [&] { return Script::getData(value); });
}

bool ScriptDataSink::write(const std::u16string& value)
{
    return writeMade("ScriptDataSink::write: Tried to write a wstring when already writing a structure.\n",
                     [&] { return Script::getData(value); });
}

bool ScriptDataSink::write(const std::string& value)
{
    return writeMade("ScriptDataSink::write: Tried to write a string when already writing a structure.\n",
                     [&] { return Script::getData(value); });
}

bool ScriptDataSink::write(int64_t value)
{
    return writeMade("ScriptDataSink::write: Tried to write a int64_t when already writing a structure.\n",
                     [&] { return Script::getData(value); });
}

bool ScriptDataSink::write(int32_t value)
{
    return writeMade("ScriptDataSink::write: Tried to write a int32_t when already writing a structure.\n",
                     [&] { return Script::getData(value); });
}

bool ScriptDataSink::write(int16_t value)
{
    return writeMade("ScriptDataSink::write: Tried to write a int16_t when already writing a structure.\n",
                     [&] { return Script::getData(int32_t(value)); });
}

bool ScriptDataSink::write(int8_t value)
{
    return writeMade("ScriptDataSink::write: Tried to write a int8_t when already writing a structure.\n",
                     [&] { return Script::getData(int32_t(value)); });
}

bool ScriptDataSink::write(uint64_t value)
{
    return writeMade("ScriptDataSink::write: Tried to write a uint64_t when already writing a structure.\n",
                     [&] { return Script::getData(value); });
}

bool ScriptDataSink::write(uint32_t value)
{
    return writeMade("ScriptDataSink::write: Tried to write a uint32_t when already writing a structure.\n",
                     [&] { return Script::getData(value); });
}

bool ScriptDataSink::write(uint16_t value)
{
    return writeMade("ScriptDataSink::write: Tried to write a uint16_t when already writing a structure.\n",
                     [&] { return Script::getData(int32_t(value)); });
}

bool ScriptDataSink::write(uint8_t value)
{
    return writeMade("ScriptDataSink::write: Tried to write a uint8_t when already writing a structure.\n",
                     [&] { return Script::getData(int32_t(value)); });
}

bool ScriptDataSink::write(double value)
{
    return writeMade("ScriptDataSink::write: Tried to write a double when already writing a structure.\n",
                     [&] { return PyFloat_FromDouble(value); });
}

bool ScriptDataSink::write(float value)
{
    return writeMade("ScriptDataSink::write: Tried to write a float when already writing a structure.\n",
                     [&] { return PyFloat_FromDouble(value); });
}

bool ScriptDataSink::writeNone(bool isNone)
{
    if (inStructure("ScriptDataSink::writeNone: Tried to write a value when already writing a structure.\n")) {
        return false;
    }
    if (!isNone) {
        return !position();
    }
    return setPosition(ScriptObject::borrow(Py_None));
}

bool ScriptDataSink::writeBlob(const std::string& value)
{
    return writeMade("ScriptDataSink::writeBlob: Tried to write a value when already writing a structure.\n",
                     [&] { return Script::getData(value); });
}

namespace {

// A new list or tuple of `count` places. The places hold None until their
// items are written, so a value whose element failed is still a sound
// script object.
PyObject* newSequence(bool isTuple, size_t count)
{
    PyObject* sequence = isTuple ? PyTuple_New(Py_ssize_t(count)) : PyList_New(Py_ssize_t(count));
    if (sequence == nullptr) {
        PyErr_Clear();
        return nullptr;
    }
    for (size_t i = 0; i < count; ++i) {
        Py_INCREF(Py_None);
        if (isTuple) {
            PyTuple_SET_ITEM(sequence, Py_ssize_t(i), Py_None);
        } else {
            PyList_SET_ITEM(sequence, Py_ssize_t(i), Py_None);
        }
    }
    return sequence;
}

} // namespace

bool ScriptDataSink::beginSequence(Building kind, const SinkSequenceType* type, size_t count,
                                   const char* structureMessage, const char* countMessage)
{
    if (inStructure(structureMessage)) {
        return false;
    }
    if (type != nullptr && type->fixedSize() != 0 && size_t(type->fixedSize()) != count) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory, countMessage);
        return false;
    }
    state_ = kind;
    sequenceType_ = type;
    return setPosition(type != nullptr ? type->newSinkSequence(count)
                                       : created(newSequence(kind == Building::Tuple, count)));
}

bool ScriptDataSink::beginArray(const SinkSequenceType* type, size_t count)
{
    return beginSequence(Building::Array, type, count,
                         "ScriptDataSink::beginArray: Tried to write a value when already writing a structure.\n",
                         "ScriptDataSink::beginArray: Bad element count.\n");
}

bool ScriptDataSink::beginTuple(const SinkSequenceType* type, size_t count)
{
    return beginSequence(Building::Tuple, type, count,
                         "ScriptDataSink::beginTuple: Tried to write a value when already writing a structure.\n",
                         "ScriptDataSink::beginTuple: Bad element count.\n");
}

bool ScriptDataSink::enterItem(size_t index)
{
    if (state_ != Building::Array && state_ != Building::Tuple) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "ScriptDataSink::enterItem: Not currently building a sequence.\n");
        return false;
    }
    // Only the places made by beginArray or beginTuple exist.
    PyObject* sequence = position().get();
    const Py_ssize_t length = sequence != nullptr ? PySequence_Size(sequence) : -1;
    if (length < 0 || index >= size_t(length)) {
        PyErr_Clear();
        OV_LOGF(Logging::Level::Error, kCategory,
                "ScriptDataSink::enterItem: Index %zu is outside the sequence of %zd elements.\n", index,
                Py_ssize_t(length < 0 ? 0 : length));
        return false;
    }
    stack_.push_back({ScriptObject(), state_, sequenceType_, dictionaryType_, index, std::string(), nullptr, -1});
    state_ = Building::Value;
    sequenceType_ = nullptr;
    dictionaryType_ = nullptr;
    return true;
}

bool ScriptDataSink::leaveItem()
{
    if (stack_.empty() ||
        (stack_.back().savedState != Building::Array && stack_.back().savedState != Building::Tuple)) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory, "ScriptDataSink::leaveItem: Not currently writing a sequence.\n");
        return false;
    }
    Entry& entry = stack_.back();
    state_ = entry.savedState;
    sequenceType_ = entry.savedSequenceType;
    dictionaryType_ = entry.savedDictionaryType;
    if (!entry.value) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory, "ScriptDataSink::leaveItem: Didn't write a sequence element.\n");
        return false;
    }
    PyObject* container = parent().get();
    const Py_ssize_t index = Py_ssize_t(entry.index);
    if (sequenceType_ != nullptr) {
        if (!sequenceType_->storeSinkElement(parent(), entry.index, entry.value)) {
            OV_LOG_TEXT(Logging::Level::Error, kCategory, "ScriptDataSink::leaveItem: Parent is not a sequence.\n");
            return false;
        }
    } else if (entry.savedState == Building::Tuple && container != nullptr && PyTuple_Check(container)) {
        PyObject* old = PyTuple_GET_ITEM(container, index);
        PyTuple_SET_ITEM(container, index, entry.value.release());
        Py_XDECREF(old);
    } else if (entry.savedState == Building::Array && container != nullptr && PyList_Check(container)) {
        if (PyList_SetItem(container, index, entry.value.release()) != 0) {
            PyErr_Clear();
            OV_LOG_TEXT(Logging::Level::Error, kCategory, "ScriptDataSink::leaveItem: Failed to store new value.\n");
            return false;
        }
    } else {
        OV_LOG_TEXT(Logging::Level::Error, kCategory, "ScriptDataSink::leaveItem: Parent is not a sequence.\n");
        return false;
    }
    stack_.pop_back();
    return true;
}

bool ScriptDataSink::beginDictionary(const ScriptDictionaryType* type)
{
    if (inStructure("ScriptDataSink::beginDictionary: Tried to write a value when already writing a structure.\n")) {
        return false;
    }
    if (type != nullptr && type->hasCustomClass()) {
        // Such values reach the sink through writeCustomType.
        state_ = Building::RefusedCustomDictionary;
        OV_LOG_TEXT(Logging::Level::Error, kCategory, "Not yet supporting dict-based custom FixedDict writing\n");
        return false;
    }
    state_ = Building::Dictionary;
    dictionaryType_ = type;
    return setPosition(type != nullptr ? type->newSinkDictionary() : created(PyDict_New()));
}

bool ScriptDataSink::enterField(const std::string& name)
{
    return enterField(nullptr, name, -1);
}

bool ScriptDataSink::enterKnownField(const std::string& name, int index)
{
    return enterField(&name, name, index);
}

bool ScriptDataSink::enterField(const std::string* knownName, const std::string& name, int index)
{
    if (state_ != Building::Dictionary && state_ != Building::RefusedCustomDictionary) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "ScriptDataSink::enterField: Not currently building a class or dictionary.\n");
        return false;
    }
    stack_.push_back({ScriptObject(), state_, sequenceType_, dictionaryType_, 0,
                      knownName != nullptr ? std::string() : name, knownName, index});
    state_ = Building::Value;
    sequenceType_ = nullptr;
    dictionaryType_ = nullptr;
    return true;
}

bool ScriptDataSink::leaveField()
{
    if (stack_.empty() || (stack_.back().savedState != Building::Dictionary &&
                           stack_.back().savedState != Building::RefusedCustomDictionary)) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory, "ScriptDataSink::leaveField: Not currently writing a field.\n");
        return false;
    }
    if (state_ == Building::RefusedCustomDictionary) {
        return false;
    }
    Entry& entry = stack_.back();
    state_ = entry.savedState;
    sequenceType_ = entry.savedSequenceType;
    dictionaryType_ = entry.savedDictionaryType;
    if (!entry.value) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory, "ScriptDataSink::leaveField: Didn't write a field value.\n");
        return false;
    }
    PyObject* container = parent().get();
    const std::string& name = entry.knownName != nullptr ? *entry.knownName : entry.name;
    if (dictionaryType_ != nullptr) {
        switch (dictionaryType_->storeSinkField(parent(), name, entry.fieldIndex, entry.value)) {
        case ScriptDictionaryType::Stored::Yes:
            break;
        case ScriptDictionaryType::Stored::NoSuchField:
            OV_LOGF(Logging::Level::Error, kCategory,
                    "ScriptDataSink::leaveField: Failed to find index for key: '%s'.\n", name);
            return false;
        case ScriptDictionaryType::Stored::NotItsValue:
            OV_LOG_TEXT(Logging::Level::Error, kCategory, "ScriptDataSink::leaveField: Parent is not a dictionary.\n");
            return false;
        }
    } else if (container != nullptr && PyDict_Check(container)) {
        if (PyDict_SetItemString(container, name.c_str(), entry.value.get()) != 0) {
            ScriptErrorPrint().handleError();
            OV_LOG_TEXT(Logging::Level::Error, kCategory, "ScriptDataSink::leaveField: Failed to store new value.\n");
            return false;
        }
    } else {
        OV_LOG_TEXT(Logging::Level::Error, kCategory, "ScriptDataSink::leaveField: Parent is not a dictionary.\n");
        return false;
    }
    stack_.pop_back();
    return true;
}

bool ScriptDataSink::writeCustomType(const ScriptConvertedType& type, SmartPointer<DataSection> section)
{
    if (inStructure("ScriptDataSink::writeCustomType: Tried to write a USER_TYPE DataSection when already writing a "
                    "structure.\n") ||
        position()) {
        return false;
    }
    return type.createObjectFromSection(position(), std::move(section));
}

bool ScriptDataSink::writeCustomType(const ScriptConvertedType& type, BinaryIStream& stream, bool)
{
    if (inStructure("ScriptDataSink::writeCustomType: Tried to write a USER_TYPE stream when already writing a "
                    "structure.\n") ||
        position()) {
        return false;
    }
    return type.createObjectFromStream(position(), stream);
}

bool ScriptDataSink::writeCustomType(const ScriptDictionaryType& type, SmartPointer<DataSection> section)
{
    if (inStructure("ScriptDataSink::writeCustomType: Tried to write a FIXED_DICT DataSection when already writing a "
                    "structure.\n") ||
        position()) {
        return false;
    }
    if (!type.hasCustomClass()) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "ScriptDataSink::writeCustomType: Tried to write a FIXED_DICT DataSection without a custom "
                    "implementation.\n");
        return false;
    }
    ScriptObject instance = type.createInstanceFromSection(std::move(section));
    if (!instance) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "setObjectFromSection: FixedDictDataType::createInstanceFromSection failed\n");
        return false;
    }
    position() = type.createCustomClassFromInstance(instance);
    return bool(position());
}

bool ScriptDataSink::writeCustomType(const ScriptDictionaryType& type, BinaryIStream& stream, bool persistentOnly)
{
    if (inStructure("ScriptDataSink::writeCustomType: Tried to write a FIXED_DICT stream when already writing a "
                    "structure.\n") ||
        position()) {
        return false;
    }
    if (!type.hasCustomClass()) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "ScriptDataSink::writeCustomType: Tried to write a FIXED_DICT stream without a custom "
                    "implementation.\n");
        return false;
    }
    if (persistentOnly || !type.hasStreamFunctions()) {
        ScriptObject instance = type.createInstanceFromStream(stream, persistentOnly);
        if (!instance) {
            OV_LOG_TEXT(Logging::Level::Error, kCategory,
                        "setObjectFromStream: FixedDictDataType::createInstanceFromStream failed\n");
            return false;
        }
        position() = type.createCustomClassFromInstance(instance);
    } else {
        position() = type.createFromStreamCustom(stream);
    }
    return bool(position());
}

} // namespace OV
