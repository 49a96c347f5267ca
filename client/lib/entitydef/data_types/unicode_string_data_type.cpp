#include "entitydef/data_types/unicode_string_data_type.h"

#include "cstdmf/binary_istream.h"
#include "cstdmf/log.h"
#include "cstdmf/string_conversion.h"
#include "entitydef/data_sink.h"
#include "entitydef/data_source.h"
#include "entitydef/data_types/simple_stream_element.h"
#include "entitydef/data_types/string_data_types.h"
#include "entitydef/md5_calculator.h"
#include "entitydef/packed_length.h"
#include "entitydef/script_values.h"

namespace OV {

namespace {

// An empty text skips the converter, which has nothing to convert into.
bool toUtf8(const std::u16string& wide, std::string& utf8)
{
    utf8.clear();
    return wide.empty() || ov_wideToUtf8String(wide, utf8);
}

bool toWide(std::string_view utf8, std::u16string& wide)
{
    wide.clear();
    return utf8.empty() || ov_utf8ToWideString(utf8, wide);
}

class UnicodeStringStreamElement final : public DataType::StreamElement {
public:
    bool fromSourceToStream(DataSource& source, BinaryOStream& stream) const override
    {
        std::u16string wide;
        if (!source.read(wide)) {
            writePackedString(stream, {});
            return false;
        }
        std::string utf8;
        if (!toUtf8(wide, utf8)) {
            OV_LOG_TEXT(Logging::Level::Error, "Other",
                        "UnicodeStringStreamElement::fromSourceToStream: Could not convert to UTF8.\n");
            writePackedString(stream, {});
            return false;
        }
        if (!writePackedString(stream, utf8)) {
            internal::logTooLong("UnicodeStringStreamElement", utf8.size());
            return false;
        }
        return true;
    }

    bool fromStreamToSink(BinaryIStream& stream, DataSink& sink) const override
    {
        std::string_view utf8;
        if (!readPackedString(stream, utf8)) {
            internal::logShortStream("UnicodeStringStreamElement");
            return false;
        }
        std::u16string wide;
        if (!toWide(utf8, wide)) {
            OV_LOG_TEXT(Logging::Level::Error, "Other",
                        "UnicodeStringStreamElement::fromStreamToSink: Could not convert from UTF8.\n");
            return false;
        }
        return sink.write(wide);
    }
};

} // namespace

void UnicodeStringDataType::setDefaultSection(DataSectionPtr section)
{
    defaultValue_ = section ? section->asWideString() : std::u16string();
}

bool UnicodeStringDataType::getDefaultValue(DataSink& sink) const
{
    return sink.write(defaultValue_);
}

bool UnicodeStringDataType::isSameType(ScriptObject value) const
{
    return ScriptValues::isUnicode(value.get());
}

bool UnicodeStringDataType::addToSection(DataSource& source, DataSectionPtr section) const
{
    std::u16string wide;
    if (!source.read(wide) || !section) {
        return false;
    }
    std::string utf8;
    if (!toUtf8(wide, utf8)) {
        OV_LOG_TEXT(Logging::Level::Error, "Other",
                    "UnicodeStringDataType::addToSection: Could not convert to UTF8.\n");
        return false;
    }
    return section->setString(utf8);
}

bool UnicodeStringDataType::createFromSection(DataSectionPtr section, DataSink& sink) const
{
    std::u16string wide;
    if (!toWide(section ? section->asString() : std::string(), wide)) {
        OV_LOG_TEXT(Logging::Level::Error, "Other",
                    "UnicodeStringDataType::createFromSection: Could not convert from UTF8.\n");
        return false;
    }
    return sink.write(wide);
}

bool UnicodeStringDataType::fromStreamToSection(BinaryIStream& stream, DataSectionPtr section, bool) const
{
    return internal::packedEntryToSection(stream, section.get(), false);
}

bool UnicodeStringDataType::fromSectionToStream(DataSectionPtr section, BinaryOStream& stream, bool) const
{
    return internal::sectionToPackedEntry(section.get(), stream, false, "UnicodeStringDataType::fromSectionToStream");
}

void UnicodeStringDataType::addToMD5(IMD5Calculator& md5, const char* key) const
{
    md5.beginGroup(key, false);
    md5.addCString("name", "UnicodeString");
    md5.endGroup();
}

bool UnicodeStringDataType::operator<(const DataType& other) const
{
    if (pMetaDataType() != other.pMetaDataType()) {
        return DataType::operator<(other);
    }
    return defaultValue_ < static_cast<const UnicodeStringDataType&>(other).defaultValue_;
}

DataType::StreamElementPtr UnicodeStringDataType::getStreamElement(size_t index, size_t& size, bool&, bool) const
{
    size = 1;
    return index == 0 ? std::make_unique<UnicodeStringStreamElement>() : nullptr;
}

} // namespace OV
