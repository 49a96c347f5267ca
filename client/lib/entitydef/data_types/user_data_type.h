#pragma once

// USER_TYPE: values, stream form and section form defined by a script
// object named in the definition ("implementedBy", module and attribute
// split at the last '.'). The engine never looks inside a value: on a
// stream it is one length-prefixed byte string the script made. The module
// is imported at first use, not when the type is built.

#include <string>

#include "entitydef/data_type.h"
#include "entitydef/meta_data_type.h"
#include "entitydef/script_converted_type.h"

namespace OV {

class UserDataType final : public DataType, public ScriptConvertedType {
public:
    UserDataType(MetaDataType* metaDataType, std::string moduleName, std::string instanceName);

    const std::string& moduleName() const { return moduleName_; }
    const std::string& instanceName() const { return instanceName_; }

    void reloadScriptBindings() override;
    void clearScriptBindings() override;
    void setDefaultSection(DataSectionPtr section) override { defaultSection_ = std::move(section); }
    bool getDefaultValue(DataSink& sink) const override;
    DataSectionPtr defaultSection() const override { return defaultSection_; }
    bool isSameType(ScriptObject value) const override;
    int fixedStreamSize() const override { return -1; }
    bool addToSection(DataSource& source, DataSectionPtr section) const override;
    bool createFromSection(DataSectionPtr section, DataSink& sink) const override;
    bool fromStreamToSection(BinaryIStream& stream, DataSectionPtr section, bool persistentOnly) const override;
    bool fromSectionToStream(DataSectionPtr section, BinaryOStream& stream, bool persistentOnly) const override;
    void addToMD5(IMD5Calculator& md5, const char* key) const override;
    bool operator<(const DataType& other) const override;
    std::string typeName() const override;
    StreamElementPtr getStreamElement(size_t index, size_t& size, bool& isNone, bool persistentOnly) const override;

    // What the script data source and sink hand over to the type.
    bool addObjectToStream(const ScriptObject& value, BinaryOStream& stream) const override;
    bool createObjectFromStream(ScriptObject& result, BinaryIStream& stream) const override;
    bool addObjectToSection(const ScriptObject& value, DataSectionPtr section) const override;
    bool createObjectFromSection(ScriptObject& result, DataSectionPtr section) const override;

private:
    // Imports the object once; a failure is not retried until the script
    // bindings are cleared or reloaded.
    void init() const;
    // The implementing object, imported on first use; empty when missing.
    const ScriptObject& object() const;
    // An optional function of the object; empty when it has none.
    ScriptObject method(const char* name) const;

    std::string moduleName_;
    std::string instanceName_;
    mutable bool isInitialised_ = false;
    mutable ScriptObject object_;
    DataSectionPtr defaultSection_;
};

// The meta type "USER_TYPE": reads "implementedBy".
class UserMetaDataType final : public MetaDataType {
public:
    UserMetaDataType() { registerType(this); }
    ~UserMetaDataType() override { deregister(this); }

    const char* name() const override { return "USER_TYPE"; }
    DataTypePtr getType(DataSectionPtr section) override;
};

} // namespace OV
