#include "entitydef/data_types/python_data_type.h"

#include "cstdmf/log.h"
#include "entitydef/data_types/simple_stream_element.h"
#include "entitydef/data_types/string_data_types.h"
#include "entitydef/md5_calculator.h"
#include "entitydef/packed_length.h"
#include "entitydef/script_data_sink.h"
#include "entitydef/script_data_source.h"
#include "entitydef/script_values.h"
#include "pyscript/pickler.h"
#include "pyscript/script.h"

namespace OV {

namespace {

// The whole current value of the script source; empty when the source is
// no script source or has no value (it logs why).
ScriptObject takeObject(DataSource& source)
{
    auto* scriptSource = dynamic_cast<ScriptDataSource*>(&source);
    return scriptSource != nullptr ? scriptSource->readObject() : ScriptObject();
}

bool giveObject(DataSink& sink, ScriptObject value)
{
    auto* scriptSink = dynamic_cast<ScriptDataSink*>(&sink);
    return scriptSink != nullptr && scriptSink->write(std::move(value));
}

ScriptObject unpickled(const std::string& bytes)
{
    return ScriptObject::steal(Pickler::unpickle(bytes));
}

class PythonStreamElement final : public DataType::StreamElement {
public:
    bool fromSourceToStream(DataSource& source, BinaryOStream& stream) const override
    {
        ScriptObject value = takeObject(source);
        if (!value) {
            return false;
        }
        const std::string pickle = Pickler::pickle(std::move(value));
        if (!writePackedString(stream, pickle)) {
            internal::logTooLong("PythonStreamElement", pickle.size());
            return false;
        }
        return !pickle.empty();
    }

    bool fromStreamToSink(BinaryIStream& stream, DataSink& sink) const override
    {
        std::string_view bytes;
        if (!readPackedString(stream, bytes) || bytes.empty()) {
            OV_LOG_TEXT(Logging::Level::Error, "Other",
                        "PythonStreamElement::fromStreamToSink: Not enough data on stream to read value\n");
            return false;
        }
        return giveObject(sink, unpickled(std::string(bytes)));
    }
};

} // namespace

bool PythonDataType::getDefaultValue(DataSink& sink) const
{
    if (defaultSection_) {
        return createFromSection(defaultSection_, sink);
    }
    return giveObject(sink, ScriptValues::none());
}

bool PythonDataType::isSameType(ScriptObject value) const
{
    return !Pickler::pickle(std::move(value)).empty();
}

bool PythonDataType::addToSection(DataSource& source, DataSectionPtr section) const
{
    ScriptObject value = takeObject(source);
    if (!value) {
        OV_LOG_TEXT(Logging::Level::Error, "Other", "PythonDataType::addToSection: pickle failed to get object\n");
        return false;
    }
    const std::string valueType = ScriptValues::typeName(value.get());
    const std::string pickle = Pickler::pickle(std::move(value));
    if (pickle.empty()) {
        OV_LOGF(Logging::Level::Error, "Other", "PythonDataType::addToSection: pickle failed for object of type %s\n",
                valueType);
        return false;
    }
    return section && section->setBlob(pickle);
}

bool PythonDataType::createFromSection(DataSectionPtr section, DataSink& sink) const
{
    if (!section) {
        OV_LOG_TEXT(Logging::Level::Error, "Other", "PythonDataType::createFromSection: pSection = NULL\n");
        return false;
    }
    const std::string text = section->asString();
    // Only the last character tells an expression from Base64.
    if (!text.empty() && text.back() != '=') {
        ScriptObject value = ScriptObject::steal(Script::runString(text.c_str()));
        if (!value) {
            OV_LOGF(Logging::Level::Error, "Other", "PythonDataType::createFromSection: Failed to evaluate '%s'\n",
                    text);
            ScriptErrorPrint().handleError();
            return false;
        }
        return giveObject(sink, std::move(value));
    }
    return giveObject(sink, unpickled(section->asBlob()));
}

bool PythonDataType::fromStreamToSection(BinaryIStream& stream, DataSectionPtr section, bool) const
{
    return internal::packedEntryToSection(stream, section.get(), true);
}

bool PythonDataType::fromSectionToStream(DataSectionPtr section, BinaryOStream& stream, bool) const
{
    return internal::sectionToPackedEntry(section.get(), stream, true, "PythonDataType::fromSectionToStream");
}

void PythonDataType::addToMD5(IMD5Calculator& md5, const char* key) const
{
    md5.beginGroup(key, false);
    md5.addCString("name", "Python");
    md5.endGroup();
}

bool PythonDataType::operator<(const DataType& other) const
{
    if (pMetaDataType() != other.pMetaDataType()) {
        return DataType::operator<(other);
    }
    const DataSectionPtr& otherSection = static_cast<const PythonDataType&>(other).defaultSection_;
    if (!defaultSection_ || !otherSection) {
        return !defaultSection_ && otherSection;
    }
    return defaultSection_->compare(otherSection) < 0;
}

DataType::StreamElementPtr PythonDataType::getStreamElement(size_t index, size_t& size, bool&, bool) const
{
    size = 1;
    return index == 0 ? std::make_unique<PythonStreamElement>() : nullptr;
}

} // namespace OV
