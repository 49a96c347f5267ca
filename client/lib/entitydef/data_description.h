#pragma once

// One property declared in a definition file: its name, type, data
// distribution flags, default, delivery options and database and replay
// attributes, and the call that tells a script object the property
// changed ("set_", "setNested_" or "setSlice_" followed by its name).

#include <cstdint>
#include <set>
#include <string>

#include "entitydef/data_type.h"
#include "entitydef/member_description.h"
#include "pyscript/script_object.h"

class BinaryOStream;

namespace OV {

class DataSource;
class IMD5Calculator;

class DataDescription final : public MemberDescription {
public:
    // Data distribution flags and property attributes.
    enum Flags : int32_t {
        kCellPublic = 0x01,
        kOtherClients = 0x02,
        kOwnClient = 0x04,
        kBase = 0x08,
        kPersistent = 0x20,
        kEditorOnly = 0x40,
        kIdentifier = 0x80,
        kExposedForReplay = 0x100,
    };
    // Options of parse.
    enum Options : int32_t {
        kNoFlags = 1,
        kIgnoreExposed = 2,
    };

    std::string toString() const override { return "Property " + ownerName() + "." + name(); }
    int streamSize() const override;

    // The owner sets the component name first for a component's property.
    bool parse(DataSectionPtr section, const std::string& ownerName, int* latestCounter, int32_t options);

    // The starting value: the default converted once for immutable types, a
    // fresh one from the default section for mutable ones, else the type's.
    ScriptObject initialValue() const;
    bool addToStream(DataSource& source, BinaryOStream& stream, bool persistentOnly) const;
    // Stores the value in the mapping under the property's name; false with
    // the script error pending when that raised.
    bool insertItem(const ScriptObject& mapping, const ScriptObject& value) const;
    void addToMD5(IMD5Calculator& md5) const;
    // Calls the script's setter for a change: "setSlice_"/"setNested_"
    // with (path, old value) when there is a path, else "set_" with the old
    // value. A method found missing is not looked up again.
    void callSetterCallback(ScriptObject self, ScriptObject oldValue, ScriptObject changePath, bool isSlice) const;

    const DataTypePtr& dataType() const { return dataType_; }
    int32_t dataFlags() const { return dataFlags_; }
    bool isClientServerData() const { return (dataFlags_ & (kOtherClients | kOwnClient | kExposedForReplay)) != 0; }
    bool isOtherClientData() const { return (dataFlags_ & kOtherClients) != 0; }
    bool isOwnClientData() const { return (dataFlags_ & kOwnClient) != 0; }
    bool isBaseData() const { return (dataFlags_ & kBase) != 0; }
    bool isPersistent() const { return (dataFlags_ & kPersistent) != 0; }
    bool isEditorOnly() const { return (dataFlags_ & kEditorOnly) != 0; }
    bool isIdentifier() const { return (dataFlags_ & kIdentifier) != 0; }
    bool isExposedForReplay() const { return (dataFlags_ & kExposedForReplay) != 0; }
    const DataSectionPtr& defaultSection() const { return defaultSection_; }
    int32_t index() const { return index_; }
    void setIndex(int32_t index) { index_ = index; }
    int32_t clientServerIndex() const { return clientServerIndex_; }
    void setClientServerIndex(int32_t index) { clientServerIndex_ = index; }
    int32_t databaseLength() const { return databaseLength_; }
    // 0 not indexed, 1 unique, 2 not unique.
    int32_t indexType() const { return indexType_; }
    bool hasSetter() const { return hasSetter_; }
    bool hasNestedSetter() const { return hasNestedSetter_; }
    bool hasSliceSetter() const { return hasSliceSetter_; }
    bool isVolatile() const { return isVolatile_; }
    void setVolatile(bool isVolatile) { isVolatile_ = isVolatile; }
    const std::set<std::string>& tags() const { return tags_; }
    const std::string& componentName() const { return componentName_; }
    void setComponentName(std::string name) { componentName_ = std::move(name); }
    bool isComponentProperty() const { return !componentName_.empty(); }

private:
    DataTypePtr dataType_;
    int32_t dataFlags_ = 0;
    ScriptObject initialValue_;
    DataSectionPtr defaultSection_;
    int32_t index_ = -1;
    int32_t clientServerIndex_ = -1;
    int32_t databaseLength_ = 65535;
    int32_t indexType_ = 0;
    // Cleared when the hook is found missing; shared by every object of the
    // type, so it is state of the description itself.
    mutable bool hasSetter_ = true;
    mutable bool hasNestedSetter_ = true;
    mutable bool hasSliceSetter_ = true;
    bool isVolatile_ = false;
    std::set<std::string> tags_;
    std::string componentName_;
};

} // namespace OV
