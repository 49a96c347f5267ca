#include "entitydef/data_types/fixed_dict_data_type.h"

#include <Python.h>

#include "cstdmf/binary_istream.h"
#include "cstdmf/binary_ostream.h"
#include "cstdmf/log.h"
#include "entitydef/data_instances/py_fixed_dict_data_instance.h"
#include "entitydef/data_sink.h"
#include "entitydef/data_source.h"
#include "entitydef/md5_calculator.h"
#include "entitydef/property_owner.h"
#include "entitydef/script_data_sink.h"
#include "pyscript/init_time_job.h"

namespace OV {

namespace {

PyFixedDictDataInstance* instanceOf(PyObject* object)
{
    return static_cast<PyFixedDictDataInstance*>(static_cast<PyObjectPlus*>(object));
}

// The mapping test: an old-style instance with __getitem__, or a type with
// mapping subscription and no sequence slicing.
bool isMapping(PyObject* value)
{
    if (value == nullptr) {
        return false;
    }
    if (PyInstance_Check(value)) {
        const bool has = PyObject_HasAttrString(value, "__getitem__") != 0;
        PyErr_Clear();
        return has;
    }
    return PyMapping_Check(value) != 0;
}

// The owner view over a plain script dictionary holding a FIXED_DICT
// value. One shared object serves every caller until its next loading.
class ScriptDictPropertyOwner final : public PropertyOwnerBase {
public:
    static ScriptDictPropertyOwner& shared()
    {
        static ScriptDictPropertyOwner* owner = new ScriptDictPropertyOwner;
        return *owner;
    }

    void load(ScriptObject dictionary, const FixedDictDataType& type)
    {
        dictionary_ = std::move(dictionary);
        type_ = &type;
    }
    void release()
    {
        dictionary_.reset();
        type_ = nullptr;
    }

    bool findTopLevelOwner(PropertyChange&, TopLevelPropertyOwner*&) override { return true; }
    int ownedPropertyCount() const override { return type_ != nullptr ? int(type_->fields().size()) : 0; }

    PropertyOwnerBase* getChildPropertyOwner(int index) const override
    {
        if (index < 0 || index >= ownedPropertyCount()) {
            return nullptr;
        }
        const FixedDictField& field = type_->fields()[size_t(index)];
        PyObject* item = PyDict_GetItemString(dictionary_.get(), field.name.c_str());
        return item != nullptr ? field.type->asOwner(ScriptObject::borrow(item)) : nullptr;
    }

    ScriptObject setOwnedProperty(int index, BinaryIStream& data) override
    {
        if (index < 0 || index >= ownedPropertyCount()) {
            return {};
        }
        const FixedDictField& field = type_->fields()[size_t(index)];
        ScriptObject old = ScriptObject::borrow(PyDict_GetItemString(dictionary_.get(), field.name.c_str()));
        ScriptDataSink sink;
        if (!field.type->createFromStream(data, sink, false)) {
            return {};
        }
        ScriptObject key = ScriptObject::steal(PyString_InternFromString(field.name.c_str()));
        if (!key || PyDict_SetItem(dictionary_.get(), key.get(), sink.result().get()) != 0) {
            ScriptErrorPrint("ScriptDictPropertyOwner::setOwnedProperty:").handleError();
        }
        return old;
    }

    ScriptObject childScriptKey(int index) const override
    {
        if (index < 0 || index >= ownedPropertyCount()) {
            return {};
        }
        return ScriptObject::steal(PyString_FromString(type_->fields()[size_t(index)].name.c_str()));
    }

private:
    ScriptObject dictionary_;
    const FixedDictDataType* type_ = nullptr;
};

class FiniDictOwner final : public Script::FiniTimeJob {
public:
    FiniDictOwner() : FiniTimeJob(1) {}
    void fini() override { ScriptDictPropertyOwner::shared().release(); }
};
const FiniDictOwner finiDictOwner;

// The None byte of nullable values; true when a value follows.
bool writeNoneByte(const FixedDictDataType& type, DataSource& source, BinaryOStream& stream, bool& isNone,
                   bool& ok)
{
    if (!type.allowNone()) {
        return true;
    }
    bool none = false;
    ok = source.readNone(none);
    isNone = !ok || none;
    *static_cast<uint8_t*>(stream.reserve(1)) = isNone ? 0 : 1;
    return !isNone;
}

bool readNoneByte(const FixedDictDataType& type, BinaryIStream& stream, DataSink& sink, bool& isNone, bool& ok)
{
    if (!type.allowNone()) {
        return true;
    }
    const uint8_t indicator = *static_cast<const uint8_t*>(stream.retrieve(1));
    if (stream.error()) {
        OV_LOG_TEXT(Logging::Level::Error, "Other",
                    "FixedDictStartStreamElement::fromStreamToSink Missing None/values indicator on stream\n");
        ok = false;
        return false;
    }
    isNone = indicator == 0;
    ok = sink.writeNone(isNone);
    return !isNone;
}

class FixedDictStartStreamElement final : public DataType::StreamElement {
public:
    FixedDictStartStreamElement(const FixedDictDataType& type, bool& isNone) : type_(type), isNone_(isNone) {}

    bool fixedChildCount(size_t& count) const override
    {
        count = type_.fields().size();
        return true;
    }
    bool customTypeName(std::string& name) const override
    {
        name = type_.customTypeName();
        return true;
    }
    bool allowsNone() const override { return type_.allowNone(); }

    bool fromSourceToStream(DataSource& source, BinaryOStream& stream) const override
    {
        bool ok = true;
        if (!writeNoneByte(type_, source, stream, isNone_, ok)) {
            return ok;
        }
        return source.beginDictionary(&type_);
    }

    bool fromStreamToSink(BinaryIStream& stream, DataSink& sink) const override
    {
        bool ok = true;
        if (!readNoneByte(type_, stream, sink, isNone_, ok)) {
            return ok;
        }
        return sink.beginDictionary(&type_);
    }

private:
    const FixedDictDataType& type_;
    bool& isNone_;
};

class FixedDictEnterFieldStreamElement final : public DataType::StreamElement {
public:
    explicit FixedDictEnterFieldStreamElement(const FixedDictField& field) : field_(field) {}

    bool childType(DataTypePtr& type) const override
    {
        type = field_.type;
        return true;
    }
    bool fieldName(std::string& name) const override
    {
        name = field_.name;
        return true;
    }
    bool fromSourceToStream(DataSource& source, BinaryOStream&) const override { return source.enterField(field_.name); }
    bool fromStreamToSink(BinaryIStream&, DataSink& sink) const override { return sink.enterField(field_.name); }

private:
    const FixedDictField& field_;
};

class FixedDictLeaveFieldStreamElement final : public DataType::StreamElement {
public:
    bool fromSourceToStream(DataSource& source, BinaryOStream&) const override { return source.leaveField(); }
    bool fromStreamToSink(BinaryIStream&, DataSink& sink) const override { return sink.leaveField(); }
};

class FixedDictEndStreamElement final : public DataType::StreamElement {
public:
    bool fromSourceToStream(DataSource&, BinaryOStream&) const override { return true; }
    bool fromStreamToSink(BinaryIStream&, DataSink&) const override { return true; }
};

}  // namespace

FixedDictDataType::FixedDictDataType(MetaDataType* metaDataType, std::vector<FixedDictField> fields, bool allowNone)
    : DataType(metaDataType, false), fields_(std::move(fields)), allowNone_(allowNone)
{
    streamSize_ = allowNone_ ? -1 : 0;
    for (const FixedDictField& field : fields_.fields()) {
        const int size = field.type->fixedStreamSize();
        if (streamSize_ != -1) {
            streamSize_ = size == -1 ? -1 : streamSize_ + size;
        }
        pythonFlags_ |= field.type->clientSafetyFlags();
    }
}

PyFixedDictDataInstance* FixedDictDataType::newInstance() const
{
    return new PyFixedDictDataInstance(const_cast<FixedDictDataType*>(this), fields_);
}

ScriptObject FixedDictDataType::createDefaultInstance() const
{
    PyFixedDictDataInstance* instance = newInstance();
    ScriptObject result = ScriptObject::steal(instance);
    for (size_t i = 0; i < fields_.size(); ++i) {
        ScriptDataSink sink;
        fields_[i].type->getDefaultValue(sink);
        instance->initFieldValue(int(i), sink.result());
    }
    return result;
}

ScriptObject FixedDictDataType::createInstanceFromMappingObj(PyObject* mapping) const
{
    if (!isMapping(mapping)) {
        OV_LOG_TEXT(Logging::Level::Error, "Other",
                    "FixedDictDataType::createInstanceFromMappingObj: Cannot create from non-dictionary-like object\n");
        return {};
    }
    PyFixedDictDataInstance* instance = newInstance();
    ScriptObject result = ScriptObject::steal(instance);
    for (size_t i = 0; i < fields_.size(); ++i) {
        const FixedDictField& field = fields_[i];
        ScriptObject item =
            ScriptObject::steal(PyMapping_GetItemString(mapping, const_cast<char*>(field.name.c_str())));
        if (!item) {
            ScriptErrorPrint().handleError();
            OV_LOGF(Logging::Level::Error, "Other", "FixedDictDataType::createInstanceFromMappingObj: Missing key '%s'\n",
                    field.name);
            return {};
        }
        if (!field.type->isSameType(item)) {
            OV_LOGF(Logging::Level::Error, "Other",
                    "FixedDictDataType::createInstanceFromMappingObj: Value keyed by '%s' should be of type %s\n",
                    field.name, field.type->typeName());
            return {};
        }
        instance->initFieldValue(int(i), std::move(item));
    }
    return result;
}

bool FixedDictDataType::createFieldDefault(const FixedDictField& field, DataSink& sink) const
{
    if (defaultSection_) {
        if (DataSectionPtr child = defaultSection_->findChild(field.name)) {
            if (!field.type->createFromSection(child, sink)) {
                OV_LOGF(Logging::Level::Error, "Other",
                        "FixedDictDataType::Field::createDefaultValue: Failed to create %s from default section\n",
                        field.name);
                return false;
            }
            return true;
        }
    }
    return field.type->getDefaultValue(sink);
}

bool FixedDictDataType::getDefaultValue(DataSink& sink) const
{
    if (defaultSection_) {
        return createFromSection(defaultSection_, sink);
    }
    if (allowNone_) {
        return sink.writeNone(true);
    }
    auto* scriptSink = dynamic_cast<ScriptDataSink*>(&sink);
    return scriptSink != nullptr && scriptSink->write(createDefaultInstance());
}

bool FixedDictDataType::isSameType(ScriptObject value) const
{
    PyObject* object = value.get();
    if (allowNone_ && object == Py_None) {
        return true;
    }
    if (PyFixedDictDataInstance::isInstanceOfType(object, this)) {
        return true;
    }
    if (!isMapping(object) || object == Py_None) {
        return false;
    }
    for (const FixedDictField& field : fields_.fields()) {
        ScriptObject item =
            ScriptObject::steal(PyMapping_GetItemString(object, const_cast<char*>(field.name.c_str())));
        if (!item) {
            PyErr_Clear();
            return false;
        }
        if (!field.type->isSameType(item)) {
            return false;
        }
    }
    return true;
}

bool FixedDictDataType::addToSection(DataSource& source, DataSectionPtr section) const
{
    if (!section) {
        return false;
    }
    if (allowNone_) {
        bool isNone = false;
        if (!source.readNone(isNone)) {
            return false;
        }
        if (isNone) {
            return true;
        }
    }
    if (!source.beginDictionary(this)) {
        return false;
    }
    for (const FixedDictField& field : fields_.fields()) {
        if (!source.enterField(field.name) || !field.type->addToSection(source, section->newSection(field.name)) ||
            !source.leaveField()) {
            return false;
        }
    }
    return true;
}

bool FixedDictDataType::createFromSection(DataSectionPtr section, DataSink& sink) const
{
    if (!section) {
        OV_LOG_TEXT(Logging::Level::Error, "Other", "FixedDictDataType::createFromSection: Section is NULL.\n");
        return false;
    }
    if (allowNone_) {
        const bool isNone = section->countChildren() == 0;
        if (!sink.writeNone(isNone)) {
            return false;
        }
        if (isNone) {
            return true;
        }
    }
    if (!sink.beginDictionary(this)) {
        return false;
    }
    for (const FixedDictField& field : fields_.fields()) {
        if (!sink.enterField(field.name)) {
            return false;
        }
        DataSectionPtr child = section->openSection(field.name);
        const bool ok = child ? field.type->createFromSection(child, sink) : createFieldDefault(field, sink);
        if (!ok || !sink.leaveField()) {
            return false;
        }
    }
    return true;
}

ScriptObject FixedDictDataType::attach(ScriptObject value, PropertyOwnerBase* owner, int index) const
{
    PyObject* object = value.get();
    if (allowNone_ && object == Py_None) {
        return value;
    }
    ScriptObject result;
    if (PyFixedDictDataInstance::isInstanceOfType(object, this)) {
        if (instanceOf(object)->owner() == nullptr) {
            result = std::move(value);
        } else {
            result = ScriptObject::steal(
                new PyFixedDictDataInstance(const_cast<FixedDictDataType*>(this), fields_, *instanceOf(object)));
        }
    } else {
        result = createInstanceFromMappingObj(object);
        if (!result) {
            return {};
        }
    }
    instanceOf(result.get())->setOwner(owner, index);
    return result;
}

void FixedDictDataType::detach(ScriptObject value) const
{
    if (PyFixedDictDataInstance::isFixedDictValue(value.get())) {
        instanceOf(value.get())->clearOwner();
    }
}

PropertyOwnerBase* FixedDictDataType::asOwner(ScriptObject value) const
{
    PyObject* object = value.get();
    if (PyFixedDictDataInstance::isFixedDictValue(object)) {
        return instanceOf(object);
    }
    if (object != nullptr && PyDict_Check(object)) {
        ScriptDictPropertyOwner& owner = ScriptDictPropertyOwner::shared();
        owner.load(std::move(value), *this);
        return &owner;
    }
    return nullptr;
}

void FixedDictDataType::addToMD5(IMD5Calculator& md5, const char* key) const
{
    md5.beginGroup(key, false);
    md5.addCString("name", "FixedDict");
    md5.addBool("allowNone", allowNone_);
    md5.beginGroup("fields", true);
    for (const FixedDictField& field : fields_.fields()) {
        md5.beginGroup(field.name.c_str(), false);
        md5.addString("name", field.name.data(), field.name.size());
        field.type->addToMD5(md5, "type");
        md5.endGroup();
    }
    md5.endGroup();
    md5.endGroup();
}

bool FixedDictDataType::operator<(const DataType& other) const
{
    if (pMetaDataType() != other.pMetaDataType()) {
        return DataType::operator<(other);
    }
    const auto& that = static_cast<const FixedDictDataType&>(other);
    if (customTypeName_ != that.customTypeName_) {
        return customTypeName_ < that.customTypeName_;
    }
    if (allowNone_ != that.allowNone_) {
        return !allowNone_;
    }
    if (fields_.size() != that.fields_.size()) {
        return fields_.size() < that.fields_.size();
    }
    for (size_t i = 0; i < fields_.size(); ++i) {
        const FixedDictField& mine = fields_[i];
        const FixedDictField& theirs = that.fields_[i];
        if (mine.name != theirs.name) {
            return mine.name < theirs.name;
        }
        if (*mine.type < *theirs.type) {
            return true;
        }
        if (*theirs.type < *mine.type) {
            return false;
        }
    }
    if (!that.defaultSection_) {
        return false;
    }
    return !defaultSection_ || defaultSection_->compare(that.defaultSection_) < 0;
}

std::string FixedDictDataType::typeName() const
{
    std::string name = DataType::typeName();
    if (!customTypeName_.empty()) {
        name += " name:" + customTypeName_;
    }
    if (allowNone_) {
        name += " [None Allowed]";
    }
    for (size_t i = 0; i < fields_.size(); ++i) {
        name += (i == 0 ? " props " : ", ") + fields_[i].name + ":(" + fields_[i].type->typeName() + ")";
    }
    return name;
}

DataType::StreamElementPtr FixedDictDataType::getStreamElement(size_t index, size_t& size, bool& isNone,
                                                               bool persistentOnly) const
{
    // The selected fields: none for a None value, the persistent ones under
    // persistent-only, else all.
    std::vector<const FixedDictField*> selected;
    if (!isNone) {
        for (const FixedDictField& field : fields_.fields()) {
            if (!persistentOnly || field.isPersistent) {
                selected.push_back(&field);
            }
        }
    }
    const size_t n = selected.size();
    size = n;
    if (index == 0) {
        return std::make_unique<FixedDictStartStreamElement>(*this, isNone);
    }
    if (index <= 2 * n) {
        if (index % 2 == 1) {
            return std::make_unique<FixedDictEnterFieldStreamElement>(*selected[(index - 1) / 2]);
        }
        return std::make_unique<FixedDictLeaveFieldStreamElement>();
    }
    if (index == 2 * n + 1) {
        return std::make_unique<FixedDictEndStreamElement>();
    }
    return nullptr;
}

SinkDictionaryType::Stored FixedDictDataType::storeSinkField(const ScriptObject& dictionary, const std::string& name,
                                                             ScriptObject value) const
{
    if (!PyFixedDictDataInstance::isFixedDictValue(dictionary.get())) {
        return Stored::NotItsValue;
    }
    PyFixedDictDataInstance* instance = instanceOf(dictionary.get());
    const int index = instance->fields().getFieldIndex(name);
    if (index < 0) {
        return Stored::NoSuchField;
    }
    instance->initFieldValue(index, std::move(value));
    return Stored::Yes;
}

DataTypePtr FixedDictMetaDataType::buildType(DataSection& section)
{
    std::vector<FixedDictField> fields;
    if (DataSectionPtr parentSection = section.findChild("Parent")) {
        DataTypePtr parent = DataType::buildDataType(parentSection);
        if (!parent || parent->pMetaDataType() != this) {
            OV_LOGF(Logging::Level::Error, "Other", "<Parent> of %s must also be a %s\n", name(), name());
            return nullptr;
        }
        fields = static_cast<const FixedDictDataType&>(*parent).fields().fields();
    }
    DataSectionPtr properties = section.findChild("Properties");
    if ((!properties || properties->countChildren() == 0) && fields.empty()) {
        OV_LOGF(Logging::Level::Error, "Other", "<Properties> section missing or empty in %s type spec\n", name());
        return nullptr;
    }
    if (properties) {
        for (DataSectionPtr child : *properties) {
            FixedDictField field;
            field.name = child->sectionName();
            field.type = DataType::buildDataType(child->findChild("Type"));
            if (!field.type) {
                OV_LOGF(Logging::Level::Error, "Other", "Could not build type for property '%s' in %s type\n",
                        field.name, name());
                return nullptr;
            }
            field.databaseLength = child->readInt("DatabaseLength", 65535);
            field.isPersistent = child->readBool("Persistent", true);
            fields.push_back(std::move(field));
        }
    }
    return new FixedDictDataType(this, std::move(fields), section.readBool("AllowNone", false));
}

bool FixedDictMetaDataType::parseCustomTypeName(DataSection& section, FixedDictDataType& type)
{
    const std::string typeName = section.readString("TypeName");
    if (typeName.empty()) {
        return true;
    }
    if (typeName.find(' ') != std::string::npos) {
        OV_LOGF(Logging::Level::Error, "Other",
                "FixedDictMetaDataType::parseTypeName: <TypeName> must not contain spaces: \"%s\"\n", typeName);
        return false;
    }
    if (!typeNames_.insert(typeName).second) {
        OV_LOGF(Logging::Level::Error, "Other", "FixedDictMetaDataType::parseTypeName: <TypeName> is not unique: \"%s\"\n",
                typeName);
        return false;
    }
    type.setCustomTypeName(typeName);
    return true;
}

DataTypePtr FixedDictMetaDataType::getType(DataSectionPtr section)
{
    DataTypePtr type = buildType(*section);
    if (!type || !parseCustomTypeName(*section, static_cast<FixedDictDataType&>(*type))) {
        return nullptr;
    }
    const std::string implementedBy = section->readString("implementedBy");
    if (!implementedBy.empty()) {
        OV_LOGF(Logging::Level::Error, "Other",
                "FixedDictMetaDataType::getType: <implementedBy> %s - script classes are not supported",
                implementedBy);
        return nullptr;
    }
    return type;
}

}  // namespace OV
