#pragma once

// FIXED_DICT: a fixed, ordered set of named fields, each of its own type.
// Values are PyFixedDictDataInstance objects (or plain dictionaries a
// script supplies). On the stream: with "AllowNone" one byte (0 None,
// anything else a value follows), then each field's value in field order
// (under persistent-only, the persistent fields only). In sections each
// field is a child named after it.

#include <set>
#include <string>

#include "entitydef/data_instances/fixed_dict_fields.h"
#include "entitydef/data_type.h"
#include "entitydef/meta_data_type.h"
#include "entitydef/script_dictionary_type.h"

namespace OV {

class PyFixedDictDataInstance;

class FixedDictDataType final : public DataType, public ScriptDictionaryType {
public:
    FixedDictDataType(MetaDataType* metaDataType, std::vector<FixedDictField> fields, bool allowNone);

    const FixedDictFields& fields() const { return fields_; }
    bool allowNone() const { return allowNone_; }
    const std::string& customTypeName() const { return customTypeName_; }
    void setCustomTypeName(std::string name) { customTypeName_ = std::move(name); }
    int getFieldIndex(const std::string& name) const { return fields_.getFieldIndex(name); }

    void setDefaultSection(DataSectionPtr section) override { defaultSection_ = std::move(section); }
    bool getDefaultValue(DataSink& sink) const override;
    DataSectionPtr defaultSection() const override { return defaultSection_; }
    bool isSameType(ScriptObject value) const override;
    int fixedStreamSize() const override { return addToStreamFn_ ? -1 : streamSize_; }
    bool addToSection(DataSource& source, DataSectionPtr section) const override;
    bool createFromSection(DataSectionPtr section, DataSink& sink) const override;
    ScriptObject attach(ScriptObject value, PropertyOwnerBase* owner, int index) const override;
    void detach(ScriptObject value) const override;
    PropertyOwnerBase* asOwner(ScriptObject value) const override;
    void addToMD5(IMD5Calculator& md5, const char* key) const override;
    int clientSafetyFlags() const override { return pythonFlags_; }
    bool operator<(const DataType& other) const override;
    std::string typeName() const override;
    StreamElementPtr getStreamElement(size_t index, size_t& size, bool& isNone, bool persistentOnly) const override;

    void reloadScriptBindings() override;
    void clearScriptBindings() override;

    ScriptObject newSinkDictionary() const override { return createDefaultInstance(); }
    Stored storeSinkField(const ScriptObject& dictionary, const std::string& name, int index,
                          ScriptObject value) const override;
    bool hasCustomClass() const override;
    bool hasStreamFunctions() const override { return hasCustomClass() && addToStreamFn_; }
    ScriptObject createInstanceFromCustomClass(const ScriptObject& value) const override;
    ScriptObject createCustomClassFromInstance(const ScriptObject& instance) const override;
    void addInstanceToStream(const ScriptObject& instance, BinaryOStream& stream, bool persistentOnly) const override;
    ScriptObject createInstanceFromStream(BinaryIStream& stream, bool persistentOnly) const override;
    bool addInstanceToSection(const ScriptObject& instance, DataSectionPtr section) const override;
    ScriptObject createInstanceFromSection(DataSectionPtr section) const override;
    void addToStreamCustom(const ScriptObject& value, BinaryOStream& stream) const override;
    ScriptObject createFromStreamCustom(BinaryIStream& stream) const override;

    // The script class named by "implementedBy" (module and attribute);
    // imported now unless that fails and `ignoreImportFailure` is set, in
    // which case the first use imports it.
    void setCustomClass(std::string moduleName, std::string instanceName, bool ignoreImportFailure);
    const std::string& moduleName() const { return moduleName_; }
    const std::string& instanceName() const { return instanceName_; }
    bool isSameTypeCustom(const ScriptObject& value) const;
    ScriptObject getDictFromCustomClass(const ScriptObject& value) const;

    // A new value with every field at its type's default.
    ScriptObject createDefaultInstance() const;
    // A new value from a mapping holding every field (extra keys ignored);
    // empty, logged, when a field is missing or of the wrong type.
    ScriptObject createInstanceFromMappingObj(PyObject* mapping) const;
    // A field's default: its child of the default section, else its type's.
    bool createFieldDefault(const FixedDictField& field, DataSink& sink) const;

private:
    PyFixedDictDataInstance* newInstance() const;
    void setCustomClassFunctions(bool ignoreImportFailure) const;
    // Whether the class (named, or not yet looked up) enters names.
    bool namesClass() const { return !customClassResolved_ || implementor_; }

    FixedDictFields fields_;
    // Per field, the index its name stores into (the last field of that
    // name), handed to the sink by the stream elements.
    std::vector<int> storeIndices_;
    bool allowNone_;
    std::string customTypeName_;
    DataSectionPtr defaultSection_;
    int streamSize_;
    int pythonFlags_ = 0;
    std::string moduleName_;
    std::string instanceName_;
    mutable bool customClassResolved_ = true;
    mutable ScriptObject implementor_;
    mutable ScriptObject getDictFromObjFn_;
    mutable ScriptObject createObjFromDictFn_;
    mutable ScriptObject isSameTypeFn_;
    mutable ScriptObject addToStreamFn_;
    mutable ScriptObject createFromStreamFn_;
    // Per field, its default once made and taken as it is, when nothing
    // can change it in place: every new value shares it.
    mutable std::vector<ScriptObject> sharedDefaults_;
};

// The meta type "FIXED_DICT": reads "Parent", "Properties", "AllowNone",
// "TypeName" and "implementedBy".
class FixedDictMetaDataType final : public MetaDataType {
public:
    FixedDictMetaDataType() { registerType(this); }
    ~FixedDictMetaDataType() override { deregister(this); }

    const char* name() const override { return "FIXED_DICT"; }
    DataTypePtr getType(DataSectionPtr section) override;

private:
    DataTypePtr buildType(DataSection& section);
    bool parseCustomTypeName(DataSection& section, FixedDictDataType& type);

    // Every "TypeName" taken so far; a name stays taken.
    std::set<std::string> typeNames_;
};

} // namespace OV
