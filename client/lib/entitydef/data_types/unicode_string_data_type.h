#pragma once

// UNICODE_STRING: script unicode strings. Sources and sinks see UTF-16;
// the stream (a packed length counting bytes) and sections hold UTF-8.
// Ill-formed input converts with U+FFFD in its place, never failing.

#include <string>

#include "entitydef/data_type.h"

namespace OV {

class UnicodeStringDataType final : public DataType {
public:
    explicit UnicodeStringDataType(MetaDataType* metaDataType) : DataType(metaDataType, true) {}

    const std::u16string& defaultValue() const { return defaultValue_; }

    void setDefaultSection(DataSectionPtr section) override;
    bool getDefaultValue(DataSink& sink) const override;
    bool isSameType(ScriptObject value) const override;
    int fixedStreamSize() const override { return -1; }
    bool addToSection(DataSource& source, DataSectionPtr section) const override;
    bool createFromSection(DataSectionPtr section, DataSink& sink) const override;
    bool fromStreamToSection(BinaryIStream& stream, DataSectionPtr section, bool persistentOnly) const override;
    bool fromSectionToStream(DataSectionPtr section, BinaryOStream& stream, bool persistentOnly) const override;
    void addToMD5(IMD5Calculator& md5, const char* key) const override;
    bool operator<(const DataType& other) const override;
    StreamElementPtr getStreamElement(size_t index, size_t& size, bool& isNone, bool persistentOnly) const override;

private:
    std::u16string defaultValue_;
};

} // namespace OV
