#pragma once

// MAILBOX: accepted in definitions so that they load, but no value can be
// held. Its stream walks log, read and write nothing, and succeed; every
// other value operation fails silently.

#include "entitydef/data_type.h"

namespace OV {

class UnsupportedDataType final : public DataType {
public:
    explicit UnsupportedDataType(MetaDataType* metaDataType) : DataType(metaDataType, true) {}

    void setDefaultSection(DataSectionPtr) override {}
    bool getDefaultValue(DataSink&) const override { return false; }
    bool isSameType(ScriptObject) const override { return false; }
    int fixedStreamSize() const override { return -1; }
    bool addToSection(DataSource&, DataSectionPtr) const override { return false; }
    bool createFromSection(DataSectionPtr, DataSink&) const override { return false; }
    void addToMD5(IMD5Calculator& md5, const char* key) const override;
    int clientSafetyFlags() const override { return 2; }
    StreamElementPtr getStreamElement(size_t index, size_t& size, bool& isNone, bool persistentOnly) const override;
};

} // namespace OV
