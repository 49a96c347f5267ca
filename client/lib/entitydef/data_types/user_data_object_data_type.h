#pragma once

// UDO_REF: a link to a user data object by its 128-bit id, or none. On the
// stream the four words of the id, least significant byte first, 16 zero
// bytes for none; in a section a child "guid" with the id text, absent for
// none. Scripts give none, a UserDataObject or a byte string.

#include "entitydef/data_type.h"

namespace OV {

class UserDataObjectDataType final : public DataType {
public:
    explicit UserDataObjectDataType(MetaDataType* metaDataType) : DataType(metaDataType, false) {}

    void setDefaultSection(DataSectionPtr) override {}
    bool getDefaultValue(DataSink& sink) const override;
    bool isSameType(ScriptObject value) const override;
    int fixedStreamSize() const override { return 16; }
    bool addToSection(DataSource& source, DataSectionPtr section) const override;
    bool createFromSection(DataSectionPtr section, DataSink& sink) const override;
    void addToMD5(IMD5Calculator& md5, const char* key) const override;
    StreamElementPtr getStreamElement(size_t index, size_t& size, bool& isNone, bool persistentOnly) const override;
};

} // namespace OV
