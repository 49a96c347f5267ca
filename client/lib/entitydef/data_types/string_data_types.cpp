#include "entitydef/data_types/string_data_types.h"

#include "cstdmf/log.h"
#include "entitydef/data_types/simple_stream_element.h"
#include "entitydef/md5_calculator.h"
#include "entitydef/packed_length.h"
#include "entitydef/script_values.h"

namespace OV {

namespace internal {

void logShortStream(const char* elementName)
{
    OV_LOGF(Logging::Level::Error, "Other", "%s: Not enough data on stream to read value\n", elementName);
}

void logTooLong(const char* elementName, size_t length)
{
    OV_LOGF(Logging::Level::Error, "Other", "%s: A value of %zu bytes is too long for its length prefix\n", elementName,
            length);
}

bool packedEntryToSection(BinaryIStream& stream, DataSection* section, bool asBlob)
{
    if (section == nullptr) {
        return false;
    }
    std::string_view bytes;
    if (!readPackedString(stream, bytes)) {
        return false;
    }
    return asBlob ? section->setBlob(std::string(bytes)) : section->setString(bytes);
}

bool sectionToPackedEntry(DataSection* section, BinaryOStream& stream, bool asBlob, const char* typeName)
{
    if (section == nullptr) {
        return false;
    }
    const std::string bytes = asBlob ? section->asBlob() : section->asString();
    if (!writePackedString(stream, bytes)) {
        logTooLong(typeName, bytes.size());
        return false;
    }
    return true;
}

} // namespace internal

namespace {

// Writes the bytes the source gave; a failed read or a value too long for
// its prefix leaves an empty entry, so the stream keeps its shape.
bool writeEntry(BinaryOStream& stream, bool readOk, const std::string& value, const char* elementName)
{
    if (!writePackedString(stream, readOk ? value : std::string_view())) {
        internal::logTooLong(elementName, value.size());
        return false;
    }
    return readOk;
}

class BlobStreamElement final : public DataType::StreamElement {
public:
    bool fromSourceToStream(DataSource& source, BinaryOStream& stream) const override
    {
        std::string value;
        const bool ok = source.readBlob(value);
        return writeEntry(stream, ok, value, "BlobStreamElement");
    }

    bool fromStreamToSink(BinaryIStream& stream, DataSink& sink) const override
    {
        std::string_view bytes;
        if (!readPackedString(stream, bytes)) {
            internal::logShortStream("BlobStreamElement");
            return false;
        }
        return sink.writeBlob(std::string(bytes));
    }
};

} // namespace

bool SimpleStreamElement<std::string>::fromSourceToStream(DataSource& source, BinaryOStream& stream) const
{
    std::string value;
    const bool ok = source.read(value);
    return writeEntry(stream, ok, value, "SimpleStreamElement");
}

bool SimpleStreamElement<std::string>::fromStreamToSink(BinaryIStream& stream, DataSink& sink) const
{
    std::string_view bytes;
    if (!readPackedString(stream, bytes)) {
        internal::logShortStream("SimpleStreamElement");
        return false;
    }
    return sink.write(std::string(bytes));
}

void StringDataType::setDefaultSection(DataSectionPtr section)
{
    defaultValue_ = section ? section->asString() : std::string();
}

bool StringDataType::getDefaultValue(DataSink& sink) const
{
    return sink.write(defaultValue_);
}

bool StringDataType::isSameType(ScriptObject value) const
{
    return ScriptValues::isByteString(value.get());
}

bool StringDataType::addToSection(DataSource& source, DataSectionPtr section) const
{
    std::string value;
    return source.read(value) && section && section->setString(value);
}

bool StringDataType::createFromSection(DataSectionPtr section, DataSink& sink) const
{
    return sink.write(section ? section->asString() : std::string());
}

bool StringDataType::fromStreamToSection(BinaryIStream& stream, DataSectionPtr section, bool) const
{
    return internal::packedEntryToSection(stream, section.get(), false);
}

bool StringDataType::fromSectionToStream(DataSectionPtr section, BinaryOStream& stream, bool) const
{
    return internal::sectionToPackedEntry(section.get(), stream, false, "StringDataType::fromSectionToStream");
}

void StringDataType::addToMD5(IMD5Calculator& md5, const char* key) const
{
    md5.beginGroup(key, false);
    md5.addCString("name", "String");
    md5.endGroup();
}

bool StringDataType::operator<(const DataType& other) const
{
    if (pMetaDataType() != other.pMetaDataType()) {
        return DataType::operator<(other);
    }
    // Byte-wise, unsigned; a prefix is the smaller.
    return defaultValue_ < static_cast<const StringDataType&>(other).defaultValue_;
}

DataType::StreamElementPtr StringDataType::getStreamElement(size_t index, size_t& size, bool&, bool) const
{
    size = 1;
    return index == 0 ? std::make_unique<SimpleStreamElement<std::string>>() : nullptr;
}

bool BlobDataType::getDefaultValue(DataSink& sink) const
{
    return sink.writeBlob(defaultValue());
}

bool BlobDataType::addToSection(DataSource& source, DataSectionPtr section) const
{
    std::string value;
    return source.readBlob(value) && section && section->setBlob(value);
}

bool BlobDataType::createFromSection(DataSectionPtr section, DataSink& sink) const
{
    return sink.writeBlob(section ? section->asBlob() : std::string());
}

bool BlobDataType::fromStreamToSection(BinaryIStream& stream, DataSectionPtr section, bool) const
{
    return internal::packedEntryToSection(stream, section.get(), true);
}

bool BlobDataType::fromSectionToStream(DataSectionPtr section, BinaryOStream& stream, bool) const
{
    return internal::sectionToPackedEntry(section.get(), stream, true, "BlobDataType::fromSectionToStream");
}

void BlobDataType::addToMD5(IMD5Calculator& md5, const char* key) const
{
    md5.beginGroup(key, false);
    md5.addCString("name", "Blob");
    md5.endGroup();
}

DataType::StreamElementPtr BlobDataType::getStreamElement(size_t index, size_t& size, bool&, bool) const
{
    size = 1;
    return index == 0 ? std::make_unique<BlobStreamElement>() : nullptr;
}

} // namespace OV
