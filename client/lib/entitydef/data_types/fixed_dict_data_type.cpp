#include "entitydef/data_types/fixed_dict_data_type.h"

#include <Python.h>

#include <algorithm>

#include "cstdmf/binary_istream.h"
#include "cstdmf/binary_ostream.h"
#include "cstdmf/log.h"
#include "entitydef/data_instances/py_fixed_dict_data_instance.h"
#include "entitydef/data_sink.h"
#include "entitydef/data_source.h"
#include "entitydef/md5_calculator.h"
#include "entitydef/packed_length.h"
#include "entitydef/property_owner.h"
#include "entitydef/script_data_sink.h"
#include "entitydef/script_data_source.h"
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
bool writeNoneByte(const FixedDictDataType& type, DataSource& source, BinaryOStream& stream, bool& isNone, bool& ok)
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

class FixedDictStreamedStreamElement final : public DataType::StreamElement {
public:
    FixedDictStreamedStreamElement(const FixedDictDataType& type, bool& isNone, bool persistentOnly)
        : type_(type), isNone_(isNone), persistentOnly_(persistentOnly)
    {
    }

    bool customTypeName(std::string& name) const override
    {
        name = type_.customTypeName();
        return true;
    }
    bool allowsNone() const override { return type_.allowNone(); }
    bool isCustomStreamed() const override { return true; }

    bool fromSourceToStream(DataSource& source, BinaryOStream& stream) const override
    {
        bool ok = true;
        if (!writeNoneByte(type_, source, stream, isNone_, ok)) {
            return ok;
        }
        return source.readCustomType(type_, stream, persistentOnly_);
    }

    bool fromStreamToSink(BinaryIStream& stream, DataSink& sink) const override
    {
        bool ok = true;
        if (!readNoneByte(type_, stream, sink, isNone_, ok)) {
            return ok;
        }
        return sink.writeCustomType(type_, stream, persistentOnly_);
    }

private:
    const FixedDictDataType& type_;
    bool& isNone_;
    bool persistentOnly_;
};

// Leaves the field before (unless it is the first) and enters the next one
// (unless the last was left): one element between two fields keeps the
// walk short.
class FixedDictFieldStreamElement final : public DataType::StreamElement {
public:
    FixedDictFieldStreamElement(bool leave, const FixedDictField* enter, int storeIndex)
        : leave_(leave), enter_(enter), storeIndex_(storeIndex)
    {
    }

    bool childType(DataTypePtr& type) const override
    {
        if (enter_ == nullptr) {
            return false;
        }
        type = enter_->type;
        return true;
    }
    const DataType* nestedType(DataTypePtr&) const override { return enter_ != nullptr ? enter_->type.get() : nullptr; }
    bool fieldName(std::string& name) const override
    {
        if (enter_ == nullptr) {
            return false;
        }
        name = enter_->name;
        return true;
    }
    bool fromSourceToStream(DataSource& source, BinaryOStream&) const override
    {
        const bool left = !leave_ || source.leaveField();
        return (enter_ == nullptr || source.enterField(enter_->name)) && left;
    }
    bool fromStreamToSink(BinaryIStream&, DataSink& sink) const override
    {
        const bool left = !leave_ || sink.leaveField();
        return (enter_ == nullptr || sink.enterKnownField(enter_->name, storeIndex_)) && left;
    }

private:
    bool leave_;
    const FixedDictField* enter_;
    int storeIndex_;
};

} // namespace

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
        storeIndices_.push_back(fields_.getFieldIndex(field.name));
    }
}

PyFixedDictDataInstance* FixedDictDataType::newInstance() const
{
    return new PyFixedDictDataInstance(const_cast<FixedDictDataType*>(this), fields_);
}

namespace {

// Whether every holder may share the object: a plain number, byte or
// unicode string, or None, which nothing can change in place.
bool isShareable(PyObject* object)
{
    return object == Py_None || PyInt_CheckExact(object) || PyLong_CheckExact(object) || PyFloat_CheckExact(object) ||
           PyString_CheckExact(object) || PyUnicode_CheckExact(object);
}

} // namespace

ScriptObject FixedDictDataType::createDefaultInstance() const
{
    PyFixedDictDataInstance* instance = newInstance();
    ScriptObject result = ScriptObject::steal(instance);
    if (sharedDefaults_.size() != fields_.size()) {
        sharedDefaults_.assign(fields_.size(), ScriptObject());
    }
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (sharedDefaults_[i]) {
            instance->setAcceptedValue(i, sharedDefaults_[i]);
            continue;
        }
        ScriptDataSink sink;
        fields_[i].type->getDefaultValue(sink);
        ScriptObject value = sink.result();
        instance->initFieldValue(int(i), value);
        // Kept once the field type took the very object.
        if (value && value.get() == instance->value(i).get() && fields_[i].type->isImmutable() &&
            isShareable(value.get())) {
            sharedDefaults_[i] = std::move(value);
        }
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
            OV_LOGF(Logging::Level::Error, "Other",
                    "FixedDictDataType::createInstanceFromMappingObj: Missing key '%s'\n", field.name);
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
    if (scriptSink == nullptr) {
        return false;
    }
    ScriptObject instance = createDefaultInstance();
    return scriptSink->write(hasCustomClass() ? createCustomClassFromInstance(instance) : instance);
}

bool FixedDictDataType::isSameType(ScriptObject value) const
{
    PyObject* object = value.get();
    if (allowNone_ && object == Py_None) {
        return true;
    }
    if (hasCustomClass()) {
        return isSameTypeFn_ ? isSameTypeCustom(value) : bool(createInstanceFromCustomClass(value));
    }
    if (PyFixedDictDataInstance::isInstanceOfType(object, this)) {
        return true;
    }
    if (!isMapping(object) || object == Py_None) {
        return false;
    }
    for (const FixedDictField& field : fields_.fields()) {
        ScriptObject item = ScriptObject::steal(PyMapping_GetItemString(object, const_cast<char*>(field.name.c_str())));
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
    if (hasCustomClass()) {
        return source.readCustomType(*this, section);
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
    if (hasCustomClass()) {
        return sink.writeCustomType(*this, section);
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
    if (hasCustomClass()) {
        if (isSameTypeFn_ && !isSameTypeCustom(value)) {
            OV_LOG_TEXT(Logging::Level::Error, "Other",
                        "FixedDictDataType::attach: Trying to attach an invalid custom type\n");
            return {};
        }
        ScriptObject dictionary = getDictFromCustomClass(value);
        if (PyFixedDictDataInstance::isInstanceOfType(dictionary.get(), this)) {
            PyFixedDictDataInstance* instance = instanceOf(dictionary.get());
            if (instance->owner() == nullptr) {
                instance->setOwner(owner, index);
                return value;
            }
            auto* copy = new PyFixedDictDataInstance(const_cast<FixedDictDataType*>(this), fields_, *instance);
            ScriptObject copied = ScriptObject::steal(copy);
            copy->setOwner(owner, index);
            return createCustomClassFromInstance(copied);
        }
        if (!isSameTypeFn_ && !createInstanceFromMappingObj(dictionary.get())) {
            return {};
        }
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
    if (!value || value.get() == Py_None) {
        return;
    }
    if (hasCustomClass()) {
        value = getDictFromCustomClass(value);
    }
    if (PyFixedDictDataInstance::isFixedDictValue(value.get())) {
        instanceOf(value.get())->clearOwner();
    }
}

PropertyOwnerBase* FixedDictDataType::asOwner(ScriptObject value) const
{
    PyObject* object = value.get();
    if (object != nullptr && object != Py_None && hasCustomClass()) {
        ScriptObject dictionary = getDictFromCustomClass(value);
        if (PyFixedDictDataInstance::isFixedDictValue(dictionary.get())) {
            return instanceOf(dictionary.get());
        }
    }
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
    if (namesClass()) {
        md5.addString("moduleName", moduleName_.data(), moduleName_.size());
        md5.addString("instanceName", instanceName_.data(), instanceName_.size());
    }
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
    if (moduleName_ != that.moduleName_) {
        return moduleName_ < that.moduleName_;
    }
    if (instanceName_ != that.instanceName_) {
        return instanceName_ < that.instanceName_;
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
    if (namesClass()) {
        name += " [Implemented by " + moduleName_ + "." + instanceName_ + "]";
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
    if (hasCustomClass()) {
        size = fields_.size();
        return index == 0 ? std::make_unique<FixedDictStreamedStreamElement>(*this, isNone, persistentOnly) : nullptr;
    }
    // The selected fields: none for a None value, the persistent ones under
    // persistent-only, else all.
    const std::vector<FixedDictField>& all = fields_.fields();
    size_t n = 0;
    if (!isNone) {
        n = persistentOnly ? size_t(std::count_if(all.begin(), all.end(),
                                                  [](const FixedDictField& field) { return field.isPersistent; }))
                           : all.size();
    }
    // The k-th selected field.
    auto selected = [&](size_t k) -> const FixedDictField& {
        if (!persistentOnly) {
            return all[k];
        }
        for (const FixedDictField& field : all) {
            if (field.isPersistent && k-- == 0) {
                return field;
            }
        }
        return all.back();
    };
    size = n;
    if (index == 0) {
        return std::make_unique<FixedDictStartStreamElement>(*this, isNone);
    }
    // Element k (1 <= k <= n) leaves field k - 2 and enters field k - 1;
    // element n + 1 leaves the last field.
    if (n > 0 && index <= n + 1) {
        if (index > n) {
            return std::make_unique<FixedDictFieldStreamElement>(true, nullptr, -1);
        }
        const FixedDictField& field = selected(index - 1);
        return std::make_unique<FixedDictFieldStreamElement>(index > 1, &field,
                                                             storeIndices_[size_t(&field - all.data())]);
    }
    return nullptr;
}

ScriptDictionaryType::Stored FixedDictDataType::storeSinkField(const ScriptObject& dictionary, const std::string& name,
                                                               int index, ScriptObject value) const
{
    if (!PyFixedDictDataInstance::isFixedDictValue(dictionary.get())) {
        return Stored::NotItsValue;
    }
    PyFixedDictDataInstance* instance = instanceOf(dictionary.get());
    // The index holds for values of this very type only.
    if (index < 0 || &instance->fields() != &fields_) {
        index = instance->fields().getFieldIndex(name);
    }
    if (index < 0) {
        return Stored::NoSuchField;
    }
    instance->initFieldValue(index, std::move(value));
    return Stored::Yes;
}

void FixedDictDataType::setCustomClass(std::string moduleName, std::string instanceName, bool ignoreImportFailure)
{
    moduleName_ = std::move(moduleName);
    instanceName_ = std::move(instanceName);
    customClassResolved_ = false;
    setCustomClassFunctions(ignoreImportFailure);
}

void FixedDictDataType::setCustomClassFunctions(bool ignoreImportFailure) const
{
    customClassResolved_ = true;
    ScriptObject module = ScriptObject::steal(PyImport_ImportModule(moduleName_.c_str()));
    if (!module) {
        if (ignoreImportFailure) {
            customClassResolved_ = false;
            PyErr_Clear();
        } else {
            OV_LOGF(Logging::Level::Error, "Other",
                    "FixedDictDataType::setCustomClassImplementor: Unable to import %s\n", moduleName_);
            PyErr_Print();
        }
        return;
    }
    implementor_ = ScriptObject::steal(PyObject_GetAttrString(module.get(), instanceName_.c_str()));
    if (!implementor_) {
        OV_LOGF(Logging::Level::Error, "Other",
                "FixedDictDataType::setCustomClassImplementor: Unable to import %s from %s\n", instanceName_,
                moduleName_);
        PyErr_Print();
        return;
    }
    auto lookUp = [this](const char* name) {
        ScriptObject function = ScriptObject::steal(PyObject_GetAttrString(implementor_.get(), name));
        if (!function) {
            PyErr_Clear();
        }
        return function;
    };
    getDictFromObjFn_ = lookUp("getDictFromObj");
    if (!getDictFromObjFn_) {
        OV_LOGF(Logging::Level::Error, "Other",
                "FixedDictDataType::setCustomClassImplementor: %s.%s is missing method getDictFromObj\n", moduleName_,
                instanceName_);
    }
    createObjFromDictFn_ = lookUp("createObjFromDict");
    if (!createObjFromDictFn_) {
        OV_LOGF(Logging::Level::Error, "Other",
                "FixedDictDataType::setCustomClassImplementor: %s.%s is missing method createObjFromDict\n",
                moduleName_, instanceName_);
    }
    isSameTypeFn_ = lookUp("isSameType");
    if (!isSameTypeFn_) {
        OV_LOGF(Logging::Level::Info, "Other",
                "FixedDictDataType::setCustomClassImplementor: %s.%s is missing method isSameType\n", moduleName_,
                instanceName_);
    }
    addToStreamFn_ = lookUp("addToStream");
    createFromStreamFn_ = lookUp("createFromStream");
    if (bool(addToStreamFn_) != bool(createFromStreamFn_)) {
        OV_LOGF(Logging::Level::Error, "Other",
                "FixedDictDataType::setCustomClassImplementor: %s.%s must implement both addToStream and "
                "createFromStream, or implement neither\n",
                moduleName_, instanceName_);
        addToStreamFn_.reset();
        createFromStreamFn_.reset();
    }
}

bool FixedDictDataType::hasCustomClass() const
{
    if (!customClassResolved_) {
        setCustomClassFunctions(false);
    }
    return bool(implementor_);
}

void FixedDictDataType::clearScriptBindings()
{
    sharedDefaults_.clear();
    implementor_.reset();
    getDictFromObjFn_.reset();
    createObjFromDictFn_.reset();
    isSameTypeFn_.reset();
    addToStreamFn_.reset();
    createFromStreamFn_.reset();
}

void FixedDictDataType::reloadScriptBindings()
{
    if (implementor_) {
        clearScriptBindings();
        setCustomClassFunctions(false);
    }
}

namespace {

// Calls a class function with one argument; empty on failure (printed).
ScriptObject callWith(const ScriptObject& function, PyObject* argument)
{
    if (!function) {
        return {};
    }
    ScriptObject result = ScriptObject::steal(PyObject_CallFunctionObjArgs(function.get(), argument, nullptr));
    return result;
}

} // namespace

bool FixedDictDataType::isSameTypeCustom(const ScriptObject& value) const
{
    ScriptObject result = callWith(isSameTypeFn_, value.get());
    if (!result) {
        OV_LOGF(Logging::Level::Error, "Other", "FixedDictDataType::isSameTypeCustom: %s.%s.isSameType call failed\n",
                moduleName_, instanceName_);
        PyErr_Print();
        return false;
    }
    if (!PyBool_Check(result.get())) {
        OV_LOGF(Logging::Level::Info, "Other",
                "FixedDictDataType::isSameTypeCustom: %s.%s.isSameType method returned non-bool object\n", moduleName_,
                instanceName_);
    }
    const int truth = PyObject_IsTrue(result.get());
    PyErr_Clear();
    return truth > 0;
}

ScriptObject FixedDictDataType::getDictFromCustomClass(const ScriptObject& value) const
{
    if (!getDictFromObjFn_) {
        return {};
    }
    ScriptObject result = callWith(getDictFromObjFn_, value.get());
    if (!result) {
        OV_LOGF(Logging::Level::Error, "Other",
                "FixedDictDataType::getDictFromCustomClass: %s.%s.getDictFromObj call failed\n", moduleName_,
                instanceName_);
        PyErr_Print();
        return {};
    }
    if (!isMapping(result.get())) {
        OV_LOGF(Logging::Level::Error, "Other",
                "FixedDictDataType::getDictFromCustomClass: %s.%s.getDictFromObj returned non-dictionary object\n",
                moduleName_, instanceName_);
        return {};
    }
    return result;
}

ScriptObject FixedDictDataType::createInstanceFromCustomClass(const ScriptObject& value) const
{
    ScriptObject dictionary = getDictFromCustomClass(value);
    if (!dictionary || PyFixedDictDataInstance::isInstanceOfType(dictionary.get(), this)) {
        return dictionary;
    }
    return createInstanceFromMappingObj(dictionary.get());
}

ScriptObject FixedDictDataType::createCustomClassFromInstance(const ScriptObject& instance) const
{
    if (!createObjFromDictFn_) {
        return {};
    }
    ScriptObject result = callWith(createObjFromDictFn_, instance.get());
    if (!result) {
        OV_LOGF(Logging::Level::Error, "Other",
                "FixedDictDataType::createCustomClassFromInstance: %s.%s.createObjFromDict call failed\n", moduleName_,
                instanceName_);
        PyErr_Print();
    }
    return result;
}

void FixedDictDataType::addToStreamCustom(const ScriptObject& value, BinaryOStream& stream) const
{
    ScriptObject bytes = callWith(addToStreamFn_, value.get());
    if (!bytes) {
        OV_LOGF(Logging::Level::Error, "Other", "FixedDictDataType::addToStreamCustom: %s.%s.addToStream call failed\n",
                moduleName_, instanceName_);
        PyErr_Print();
        writePackedString(stream, {});
        return;
    }
    if (!PyString_Check(bytes.get())) {
        OV_LOGF(Logging::Level::Error, "Other",
                "FixedDictDataType::addToStreamCustom: %s.%s.addToStream method returned non-string object\n",
                moduleName_, instanceName_);
        writePackedString(stream, {});
        return;
    }
    if (!writePackedString(stream,
                           std::string_view(PyString_AS_STRING(bytes.get()), size_t(PyString_GET_SIZE(bytes.get()))))) {
        OV_LOGF(Logging::Level::Error, "Other",
                "FixedDictDataType::addToStreamCustom: %s.%s.addToStream returned %zd bytes, too many to stream\n",
                moduleName_, instanceName_, PyString_GET_SIZE(bytes.get()));
    }
}

ScriptObject FixedDictDataType::createFromStreamCustom(BinaryIStream& stream) const
{
    std::string_view bytes;
    if (!readPackedString(stream, bytes)) {
        OV_LOG_TEXT(Logging::Level::Error, "Other",
                    "FixedDictDataType::createFromStreamCustom: Not enough data on stream to read value\n");
        return {};
    }
    ScriptObject text = ScriptObject::steal(PyString_FromStringAndSize(bytes.data(), Py_ssize_t(bytes.size())));
    ScriptObject result = callWith(createFromStreamFn_, text.get());
    if (!result) {
        OV_LOGF(Logging::Level::Error, "Other",
                "FixedDictDataType::createFromStreamCustom: %s.%s.createFromStream call failed\n", moduleName_,
                instanceName_);
        PyErr_Print();
    }
    return result;
}

void FixedDictDataType::addInstanceToStream(const ScriptObject& instance, BinaryOStream& stream,
                                            bool persistentOnly) const
{
    ScriptDataSource source(instance);
    source.beginDictionary(nullptr);
    for (const FixedDictField& field : fields_.fields()) {
        if (persistentOnly && !field.isPersistent) {
            continue;
        }
        source.enterField(field.name);
        field.type->addToStream(source, stream, persistentOnly);
        source.leaveField();
    }
}

ScriptObject FixedDictDataType::createInstanceFromStream(BinaryIStream& stream, bool persistentOnly) const
{
    PyFixedDictDataInstance* instance = newInstance();
    ScriptObject result = ScriptObject::steal(instance);
    for (size_t i = 0; i < fields_.size(); ++i) {
        const FixedDictField& field = fields_[i];
        ScriptDataSink sink;
        if (persistentOnly && !field.isPersistent) {
            if (!createFieldDefault(field, sink)) {
                return {};
            }
        } else if (!field.type->createFromStream(stream, sink, persistentOnly)) {
            OV_LOG_TEXT(Logging::Level::Error, "Other",
                        "FixedDictDataType::createInstanceFromStream: createFromStream failed\n");
            return {};
        }
        instance->initFieldValue(int(i), sink.result());
    }
    return result;
}

bool FixedDictDataType::addInstanceToSection(const ScriptObject& instance, DataSectionPtr section) const
{
    if (!section || !PyFixedDictDataInstance::isFixedDictValue(instance.get())) {
        return false;
    }
    const PyFixedDictDataInstance& values = *instanceOf(instance.get());
    for (size_t i = 0; i < fields_.size() && i < values.fields().size(); ++i) {
        ScriptDataSource source(values.value(i));
        if (!fields_[i].type->addToSection(source, section->newSection(fields_[i].name))) {
            return false;
        }
    }
    return true;
}

ScriptObject FixedDictDataType::createInstanceFromSection(DataSectionPtr section) const
{
    if (!section) {
        return {};
    }
    PyFixedDictDataInstance* instance = newInstance();
    ScriptObject result = ScriptObject::steal(instance);
    for (size_t i = 0; i < fields_.size(); ++i) {
        const FixedDictField& field = fields_[i];
        ScriptDataSink sink;
        DataSectionPtr child = section->findChild(field.name);
        if (!(child ? field.type->createFromSection(child, sink) : createFieldDefault(field, sink))) {
            return {};
        }
        instance->initFieldValue(int(i), sink.result());
    }
    return result;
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
        OV_LOGF(Logging::Level::Error, "Other",
                "FixedDictMetaDataType::parseTypeName: <TypeName> is not unique: \"%s\"\n", typeName);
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
        const size_t dot = implementedBy.rfind('.');
        if (dot == std::string::npos) {
            OV_LOGF(Logging::Level::Error, "Other",
                    "FixedDictMetaDataType::getType: <implementedBy> %s - must contain a '.'", implementedBy);
            return nullptr;
        }
        static_cast<FixedDictDataType&>(*type).setCustomClass(implementedBy.substr(0, dot),
                                                              implementedBy.substr(dot + 1), true);
    }
    return type;
}

} // namespace OV
