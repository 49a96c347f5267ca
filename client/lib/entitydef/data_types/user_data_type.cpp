#include "entitydef/data_types/user_data_type.h"

#include <Python.h>

#include "cstdmf/binary_istream.h"
#include "cstdmf/log.h"
#include "entitydef/data_sink.h"
#include "entitydef/data_source.h"
#include "entitydef/md5_calculator.h"
#include "entitydef/packed_length.h"
#include "entitydef/script_data_sink.h"
#include "entitydef/script_values.h"
#include "pyscript/py_data_section.h"

namespace OV {

namespace {

class UserStreamElement final : public DataType::StreamElement {
public:
    UserStreamElement(const UserDataType& type, bool persistentOnly) : type_(type), persistentOnly_(persistentOnly) {}

    bool fromSourceToStream(DataSource& source, BinaryOStream& stream) const override
    {
        return source.readCustomType(type_, stream, persistentOnly_);
    }
    bool fromStreamToSink(BinaryIStream& stream, DataSink& sink) const override
    {
        return sink.writeCustomType(type_, stream, persistentOnly_);
    }

private:
    const UserDataType& type_;
    bool persistentOnly_;
};

ScriptArgs argsOf(std::initializer_list<PyObject*> values)
{
    PyObject* tuple = PyTuple_New(Py_ssize_t(values.size()));
    Py_ssize_t i = 0;
    for (PyObject* value : values) {
        Py_INCREF(value);
        PyTuple_SET_ITEM(tuple, i++, value);
    }
    return ScriptArgs::steal(tuple);
}

ScriptObject wrap(DataSectionPtr section)
{
    return ScriptObject::steal(new PyDataSection(std::move(section)));
}

ScriptObject bytesObject(std::string_view bytes)
{
    return ScriptObject::steal(PyString_FromStringAndSize(bytes.data(), Py_ssize_t(bytes.size())));
}

// Writes a script byte string as a packed entry; anything else, or a string
// too long for its prefix, as an empty one (false).
bool writeScriptBytes(BinaryOStream& stream, const ScriptObject& bytes)
{
    if (!bytes || !PyString_Check(bytes.get())) {
        writePackedString(stream, {});
        return false;
    }
    return writePackedString(stream,
                             std::string_view(PyString_AS_STRING(bytes.get()), size_t(PyString_GET_SIZE(bytes.get()))));
}

} // namespace

UserDataType::UserDataType(MetaDataType* metaDataType, std::string moduleName, std::string instanceName)
    : DataType(metaDataType, false), moduleName_(std::move(moduleName)), instanceName_(std::move(instanceName))
{
}

void UserDataType::init() const
{
    isInitialised_ = true;
    ScriptObject module = ScriptObject::steal(PyImport_ImportModule(moduleName_.c_str()));
    if (!module) {
        OV_LOGF(Logging::Level::Error, "Other", "UserDataType::pObject: Unable to import %s\n", moduleName_);
        PyErr_Print();
        return;
    }
    object_ = ScriptObject::steal(PyObject_GetAttrString(module.get(), instanceName_.c_str()));
    if (!object_) {
        OV_LOGF(Logging::Level::Error, "Other", "UserDataType::pObject: Unable to import %s from %s\n", instanceName_,
                moduleName_);
        PyErr_Print();
    }
}

const ScriptObject& UserDataType::object() const
{
    if (!isInitialised_) {
        init();
    }
    return object_;
}

ScriptObject UserDataType::method(const char* name) const
{
    if (!object()) {
        OV_LOGF(Logging::Level::Error, "Other", "UserDataType: Do not have %s.%s\n", moduleName_, instanceName_);
        return {};
    }
    ScriptObject function = ScriptObject::steal(PyObject_GetAttrString(object_.get(), name));
    if (!function) {
        PyErr_Clear();
    }
    return function;
}

void UserDataType::reloadScriptBindings()
{
    object_.reset();
    init();
}

void UserDataType::clearScriptBindings()
{
    object_.reset();
    isInitialised_ = false;
}

bool UserDataType::getDefaultValue(DataSink& sink) const
{
    if (defaultSection_) {
        return createFromSection(defaultSection_, sink);
    }
    auto* scriptSink = dynamic_cast<ScriptDataSink*>(&sink);
    if (scriptSink == nullptr) {
        return false;
    }
    if (!object()) {
        OV_LOGF(Logging::Level::Error, "Other", "UserDataType::pDefaultValue: Do not have %s.%s\n", moduleName_,
                instanceName_);
        return scriptSink->write(ScriptValues::none());
    }
    ScriptObject value =
        ScriptObject::steal(PyObject_CallMethod(object_.get(), const_cast<char*>("defaultValue"), nullptr));
    if (!value) {
        OV_LOGF(Logging::Level::Error, "Other", "UserDataType::pDefaultValue: (%s.%s)Script call failed.\n",
                moduleName_, instanceName_);
        PyErr_Print();
        return scriptSink->write(ScriptValues::none());
    }
    return scriptSink->write(std::move(value));
}

bool UserDataType::isSameType(ScriptObject) const
{
    return bool(object());
}

bool UserDataType::addToSection(DataSource& source, DataSectionPtr section) const
{
    return source.readCustomType(*this, section);
}

bool UserDataType::createFromSection(DataSectionPtr section, DataSink& sink) const
{
    return sink.writeCustomType(*this, section);
}

bool UserDataType::fromStreamToSection(BinaryIStream& stream, DataSectionPtr section, bool persistentOnly) const
{
    ScriptObject function = method("fromStreamToSection");
    if (!function) {
        return DataType::fromStreamToSection(stream, section, persistentOnly);
    }
    std::string_view bytes;
    if (!readPackedString(stream, bytes)) {
        OV_LOG_TEXT(Logging::Level::Error, "Other", "UserDataType::fromStreamToSection: Bad string on stream\n");
        return false;
    }
    if (!section) {
        return false;
    }
    ScriptObject wrapper = wrap(section);
    ScriptObject text = bytesObject(bytes);
    PyObject* result = Script::ask(function.release(), argsOf({text.get(), wrapper.get()}).release(),
                                   "UserDataType::fromStreamToSection: ");
    Py_XDECREF(result);
    return result != nullptr;
}

bool UserDataType::fromSectionToStream(DataSectionPtr section, BinaryOStream& stream, bool persistentOnly) const
{
    ScriptObject function = method("fromSectionToStream");
    if (!function) {
        return DataType::fromSectionToStream(section, stream, persistentOnly);
    }
    if (!section) {
        return false;
    }
    ScriptObject wrapper = wrap(section);
    ScriptObject bytes = ScriptObject::steal(
        Script::ask(function.release(), argsOf({wrapper.get()}).release(), "UserDataType::fromSectionToStream: "));
    if (bytes && !PyString_Check(bytes.get())) {
        OV_LOGF(Logging::Level::Error, "Other",
                "UserDataType::fromSectionToStream: (%s.%s) Method did not return a string.\n", moduleName_,
                instanceName_);
    }
    return writeScriptBytes(stream, bytes);
}

void UserDataType::addToMD5(IMD5Calculator& md5, const char* key) const
{
    md5.beginGroup(key, false);
    md5.addCString("name", "User");
    md5.addString("moduleName", moduleName_.data(), moduleName_.size());
    md5.addString("instanceName", instanceName_.data(), instanceName_.size());
    md5.endGroup();
}

bool UserDataType::operator<(const DataType& other) const
{
    if (pMetaDataType() != other.pMetaDataType()) {
        return DataType::operator<(other);
    }
    const auto& that = static_cast<const UserDataType&>(other);
    const std::string mine = moduleName_ + instanceName_;
    const std::string theirs = that.moduleName_ + that.instanceName_;
    if (mine != theirs) {
        return mine < theirs;
    }
    if (!that.defaultSection_) {
        return false;
    }
    return !defaultSection_ || defaultSection_->compare(that.defaultSection_) < 0;
}

std::string UserDataType::typeName() const
{
    return DataType::typeName() + " by " + moduleName_ + "." + instanceName_;
}

DataType::StreamElementPtr UserDataType::getStreamElement(size_t index, size_t& size, bool&, bool persistentOnly) const
{
    size = 1;
    return index == 0 ? std::make_unique<UserStreamElement>(*this, persistentOnly) : nullptr;
}

bool UserDataType::addObjectToStream(const ScriptObject& value, BinaryOStream& stream) const
{
    if (!object()) {
        OV_LOGF(Logging::Level::Error, "Other", "UserDataType::addObjectToStream: Do not have %s.%s\n", moduleName_,
                instanceName_);
        writePackedString(stream, {});
        return false;
    }
    ScriptObject bytes = object_.callMethod("addToStream", argsOf({value.get()}), ScriptErrorPrint());
    if (!bytes) {
        OV_LOGF(Logging::Level::Error, "Other", "UserDataType::addObjectToStream: (%s,%s) Script call failed.\n",
                moduleName_, instanceName_);
        writePackedString(stream, {});
        return false;
    }
    if (!PyString_Check(bytes.get())) {
        OV_LOGF(Logging::Level::Error, "Other",
                "UserDataType::addObjectToStream: (%s,%s) Script call did not return a string.\n", moduleName_,
                instanceName_);
    }
    return writeScriptBytes(stream, bytes);
}

bool UserDataType::createObjectFromStream(ScriptObject& result, BinaryIStream& stream) const
{
    std::string_view bytes;
    if (!readPackedString(stream, bytes)) {
        OV_LOG_TEXT(Logging::Level::Error, "Other",
                    "UserDataType::createObjectFromStream: Not enough data on stream to read value\n");
        return false;
    }
    if (!object()) {
        OV_LOGF(Logging::Level::Error, "Other", "UserDataType::createObjectFromStream: Do not have %s.%s\n",
                moduleName_, instanceName_);
        return false;
    }
    ScriptObject text = bytesObject(bytes);
    ScriptObject value = object_.callMethod("createFromStream", argsOf({text.get()}), ScriptErrorPrint());
    if (!value) {
        OV_LOGF(Logging::Level::Error, "Other", "UserDataType::createObjectFromStream: (%s,%s) Script call failed.\n",
                moduleName_, instanceName_);
        return false;
    }
    result = std::move(value);
    return true;
}

bool UserDataType::addObjectToSection(const ScriptObject& value, DataSectionPtr section) const
{
    if (!section) {
        return false;
    }
    if (!object()) {
        OV_LOGF(Logging::Level::Error, "Other", "UserDataType::addObjectToSection: Do not have %s.%s\n", moduleName_,
                instanceName_);
        return false;
    }
    ScriptObject wrapper = wrap(std::move(section));
    if (!object_.callMethod("addToSection", argsOf({value.get(), wrapper.get()}), ScriptErrorPrint())) {
        OV_LOGF(Logging::Level::Error, "Other", "UserDataType::addObjectToSection: (%s,%s) Script call failed.\n",
                moduleName_, instanceName_);
        return false;
    }
    return true;
}

bool UserDataType::createObjectFromSection(ScriptObject& result, DataSectionPtr section) const
{
    if (!section) {
        return false;
    }
    if (!object()) {
        OV_LOGF(Logging::Level::Error, "Other", "UserDataType::createObjectFromSection: Do not have %s.%s\n",
                moduleName_, instanceName_);
        return false;
    }
    ScriptObject wrapper = wrap(std::move(section));
    ScriptObject value = object_.callMethod("createFromSection", argsOf({wrapper.get()}), ScriptErrorPrint());
    if (!value) {
        OV_LOGF(Logging::Level::Error, "Other", "UserDataType::createObjectFromSection: (%s,%s) Script call failed.\n",
                moduleName_, instanceName_);
        return false;
    }
    result = std::move(value);
    return true;
}

DataTypePtr UserMetaDataType::getType(DataSectionPtr section)
{
    const std::string implementedBy = section->readString("implementedBy");
    if (implementedBy.empty()) {
        OV_LOG_TEXT(Logging::Level::Error, "Other", "UserMetaDataType::getType: implementedBy is not specified.\n");
        return nullptr;
    }
    const size_t dot = implementedBy.rfind('.');
    if (dot == std::string::npos) {
        OV_LOGF(Logging::Level::Error, "Other",
                "UserMetaDataType::getType: Invalid implementedBy %s - must contain a '.'", implementedBy);
        return nullptr;
    }
    return DataTypePtr(new UserDataType(this, implementedBy.substr(0, dot), implementedBy.substr(dot + 1)));
}

} // namespace OV
