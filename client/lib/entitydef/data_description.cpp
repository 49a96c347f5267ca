#include "entitydef/data_description.h"

#include <Python.h>

#include "cstdmf/log.h"
#include "cstdmf/memory_ostream.h"
#include "entitydef/md5_calculator.h"
#include "entitydef/script_data_sink.h"

namespace OV {

namespace {

constexpr const char* kCategory = "DataDescription";

struct FlagName {
    const char* name;
    int32_t value;
};
constexpr FlagName kFlagNames[] = {
    {"CELL_PRIVATE", 0x00},        {"CELL_PUBLIC", 0x01}, {"OTHER_CLIENTS", 0x03},
    {"OWN_CLIENT", 0x04},          {"BASE", 0x08},        {"BASE_AND_CLIENT", 0x0C},
    {"CELL_PUBLIC_AND_OWN", 0x05}, {"ALL_CLIENTS", 0x07}, {"EDITOR_ONLY", 0x40},
};

} // namespace

bool DataDescription::parse(DataSectionPtr section, const std::string& ownerName, int* latestCounter, int32_t options)
{
    setName(section->sectionName());
    hasSetter_ = hasNestedSetter_ = hasSliceSetter_ = true;

    DataSectionPtr typeSection = section->findChild("Type");
    dataType_ = DataType::buildDataType(typeSection);
    if (!dataType_) {
        OV_LOGF(Logging::Level::Error, kCategory, "DataDescription::parse: Unable to find data type '%s' for %s.%s\n",
                typeSection ? typeSection->asString() : std::string(), ownerName, name());
        return false;
    }

    if ((options & kNoFlags) != 0) {
        dataFlags_ = 0;
    } else {
        const std::string flags = section->readString("Flags");
        const FlagName* found = nullptr;
        for (const FlagName& entry : kFlagNames) {
            if (flags == entry.name) {
                found = &entry;
                break;
            }
        }
        if (found == nullptr) {
            OV_LOGF(Logging::Level::Error, kCategory, "DataDescription::parse: Invalid Flags section '%s' for %s\n",
                    flags, name());
            return false;
        }
        dataFlags_ = found->value;
    }

    if (section->findChild("DetailLevel") && isComponentProperty()) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "DataDescription::parse: (%s -> %s) component properties cannot have 'DetailLevel'\n", componentName_,
                name());
        return false;
    }
    if (DataSectionPtr persistent = section->findChild("Persistent"); persistent && persistent->asBool(false)) {
        if (isComponentProperty()) {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "DataDescription::parse: (%s -> %s) component properties cannot be set to 'Persistent'\n",
                    componentName_, name());
            return false;
        }
        dataFlags_ |= kPersistent;
    }
    if (DataSectionPtr replay = section->findChild("ExposedForReplay");
        replay && replay->asBool(false) && isComponentProperty()) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "DataDescription::parse: (%s -> %s) component properties cannot be 'ExposedForReplay'\n",
                componentName_, name());
        return false;
    }
    DataSectionPtr identifierSection = section->findChild("Identifier");
    const bool identifier = identifierSection && identifierSection->asBool(false);
    if (identifier) {
        dataFlags_ |= kIdentifier;
    }
    DataSectionPtr indexedSection = section->findChild("Indexed");
    const bool indexed = indexedSection ? indexedSection->asBool(identifier) : identifier;
    if (indexed) {
        if (!isPersistent()) {
            OV_LOGF(Logging::Level::Error, kCategory, "DataDescription::parse: %s must be persistent to be indexed\n",
                    name());
            return false;
        }
        indexType_ = section->readBool("Indexed/Unique", identifier) ? 1 : 2;
    }
    if (isClientServerData()) {
        if (section->readBool("ExposedForReplay", isOtherClientData())) {
            dataFlags_ |= kExposedForReplay;
        } else {
            dataFlags_ &= ~kExposedForReplay;
        }
    }

    if (DataSectionPtr defaults = section->findChild("Default")) {
        if (dataType_->isImmutable()) {
            ScriptDataSink sink;
            dataType_->createFromSection(defaults, sink);
            initialValue_ = sink.result();
        } else {
            defaultSection_ = defaults;
        }
    }
    databaseLength_ = section->readInt("DatabaseLength", databaseLength_);

    const bool ok = MemberDescription::parse(ownerName, section, isClientServerData(),
                                             isOtherClientData() ? latestCounter : nullptr);
    if (!isReliable() && latestEventIndex() == -1) {
        OV_LOGF(Logging::Level::Info, kCategory,
                "DataDescription::parse: %s.%s is unreliable but does not have SendLatestOnly set.\n", ownerName,
                name());
    }
    if (section->findChild("Exposed") && (options & kIgnoreExposed) == 0) {
        dataFlags_ |= kOwnClient;
    }
    if (DataSectionPtr tags = section->findChild("tags")) {
        const std::string text = tags->asString();
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find_first_of(" \t\r\n", start);
            const std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!word.empty()) {
                tags_.insert(word);
            }
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
    }
    return ok;
}

int DataDescription::streamSize() const
{
    const int size = dataType_ ? dataType_->fixedStreamSize() : -1;
    return size < 0 ? -getVarLenHeaderSize() : size;
}

ScriptObject DataDescription::initialValue() const
{
    if (initialValue_) {
        return initialValue_;
    }
    if (defaultSection_) {
        ScriptDataSink sink;
        if (dataType_->createFromSection(defaultSection_, sink)) {
            return sink.result();
        }
    }
    ScriptDataSink sink;
    dataType_->getDefaultValue(sink);
    return sink.result();
}

bool DataDescription::addToStream(DataSource& source, BinaryOStream& stream, bool persistentOnly) const
{
    if (isClientServerData() && dataType_->fixedStreamSize() < 0 && getVarLenHeaderSize() > 0) {
        MemoryOStream scratch(64);
        if (!dataType_->addToStream(source, scratch, persistentOnly)) {
            return false;
        }
        stream.addBlob(scratch.data(), scratch.size());
        return true;
    }
    return dataType_->addToStream(source, stream, persistentOnly);
}

bool DataDescription::insertItem(const ScriptObject& mapping, const ScriptObject& value) const
{
    ScriptObject key = ScriptObject::steal(PyString_FromStringAndSize(name().data(), Py_ssize_t(name().size())));
    return key && PyObject_SetItem(mapping.get(), key.get(), value.get()) == 0;
}

void DataDescription::addToMD5(IMD5Calculator& md5) const
{
    md5.beginGroup(name().c_str(), false);
    if (isForClient() && streamSize() < 0 && varLenHeaderSize() != 1) {
        md5.addUInt32("varLenHeaderSize", uint32_t(varLenHeaderSize()));
    }
    md5.addString("name", name().data(), name().size());
    md5.addInt32("dataDistributionFlags", dataFlags_ & 0x5F);
    md5.addBool("isVolatile", isVolatile_);
    dataType_->addToMD5(md5, "type");
    md5.endGroup();
}

void DataDescription::callSetterCallback(ScriptObject self, ScriptObject oldValue, ScriptObject changePath,
                                         bool isSlice) const
{
    if (changePath) {
        bool& hasMethod = isSlice ? hasSliceSetter_ : hasNestedSetter_;
        if (hasMethod) {
            const std::string method = (isSlice ? "setSlice_" : "setNested_") + name();
            PyObject* function = PyObject_GetAttrString(self.get(), method.c_str());
            if (function != nullptr) {
                PyObject* args = PyTuple_Pack(2, changePath.get(), oldValue ? oldValue.get() : Py_None);
                ScriptObject::steal(Script::ask(function, args, "DataDescription::callSetterCallback: "));
                return;
            }
            PyErr_Clear();
            hasMethod = false;
        }
    }
    if (hasSetter_) {
        const std::string method = "set_" + name();
        PyObject* function = PyObject_GetAttrString(self.get(), method.c_str());
        if (function != nullptr) {
            PyObject* args = PyTuple_Pack(1, oldValue ? oldValue.get() : Py_None);
            ScriptObject::steal(Script::ask(function, args, "DataDescription::callSetterCallback: "));
            return;
        }
        PyErr_Clear();
        hasSetter_ = false;
    }
}

} // namespace OV
