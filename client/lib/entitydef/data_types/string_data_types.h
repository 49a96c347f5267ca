#pragma once

// STRING, FILEPATH and BLOB: script byte strings, on the stream a packed
// length and the bytes. A STRING is the section's text; a BLOB is kept in
// sections as Base64 text and travels through the blob operations of
// sources and sinks. FILEPATH differs from STRING only in its name.

#include <string>

#include "entitydef/data_type.h"

namespace OV {

class StringDataType : public DataType {
public:
    explicit StringDataType(MetaDataType* metaDataType) : DataType(metaDataType, true) {}

    const std::string& defaultValue() const { return defaultValue_; }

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
    std::string defaultValue_;
};

class PathDataType final : public StringDataType {
public:
    using StringDataType::StringDataType;
};

class BlobDataType final : public StringDataType {
public:
    using StringDataType::StringDataType;

    bool getDefaultValue(DataSink& sink) const override;
    bool addToSection(DataSource& source, DataSectionPtr section) const override;
    bool createFromSection(DataSectionPtr section, DataSink& sink) const override;
    bool fromStreamToSection(BinaryIStream& stream, DataSectionPtr section, bool persistentOnly) const override;
    bool fromSectionToStream(DataSectionPtr section, BinaryOStream& stream, bool persistentOnly) const override;
    void addToMD5(IMD5Calculator& md5, const char* key) const override;
    StreamElementPtr getStreamElement(size_t index, size_t& size, bool& isNone, bool persistentOnly) const override;
};

namespace internal {
// The byte string of a packed entry, stored in a section as its text or as
// Base64; false on a short stream, the section untouched.
bool packedEntryToSection(BinaryIStream& stream, DataSection* section, bool asBlob);
// The section's text or Base64-decoded bytes as a packed entry; false for
// no section, or a value too long for its prefix (written empty).
bool sectionToPackedEntry(DataSection* section, BinaryOStream& stream, bool asBlob, const char* typeName);
} // namespace internal

} // namespace OV
