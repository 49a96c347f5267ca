#include "entitydef/data_types/user_data_object_data_type.h"

#include <Python.h>

#include <cstring>

#include "cstdmf/binary_istream.h"
#include "cstdmf/binary_ostream.h"
#include "cstdmf/unique_id.h"
#include "entitydef/data_sink.h"
#include "entitydef/data_source.h"
#include "entitydef/data_types/simple_stream_element.h"
#include "entitydef/md5_calculator.h"
#include "entitydef/user_data_object.h"

namespace OV {

namespace {

void writeId(BinaryOStream& stream, const UniqueID& id)
{
    const uint32_t words[4] = {id.a, id.b, id.c, id.d};
    std::memcpy(stream.reserve(16), words, 16);
}

class UDORefStreamElement final : public DataType::StreamElement {
public:
    bool fromSourceToStream(DataSource& source, BinaryOStream& stream) const override
    {
        bool isNone = false;
        if (!source.readNone(isNone)) {
            writeId(stream, UniqueID());
            return false;
        }
        UniqueID id;
        const bool ok = isNone || source.read(id);
        writeId(stream, ok ? id : UniqueID());
        return ok;
    }

    bool fromStreamToSink(BinaryIStream& stream, DataSink& sink) const override
    {
        const void* bytes = stream.retrieve(16);
        if (stream.error()) {
            internal::logShortStream("UDORefStreamElement");
            return false;
        }
        uint32_t words[4];
        std::memcpy(words, bytes, 16);
        const UniqueID id{words[0], words[1], words[2], words[3]};
        if (!sink.writeNone(id.isEmpty())) {
            return false;
        }
        return id.isEmpty() || sink.write(id);
    }
};

} // namespace

bool UserDataObjectDataType::getDefaultValue(DataSink& sink) const
{
    return sink.writeNone(true);
}

bool UserDataObjectDataType::isSameType(ScriptObject value) const
{
    PyObject* object = value.get();
    return object == nullptr || object == Py_None || PyString_Check(object) || UserDataObject::Check(object);
}

bool UserDataObjectDataType::addToSection(DataSource& source, DataSectionPtr section) const
{
    bool isNone = false;
    if (!source.readNone(isNone)) {
        return false;
    }
    if (isNone) {
        return true;
    }
    UniqueID id;
    if (!source.read(id)) {
        return false;
    }
    DataSectionPtr guid = section->findChild("guid");
    if (!guid) {
        guid = section->newSection("guid");
    }
    guid->setString(id.toString());
    return true;
}

bool UserDataObjectDataType::createFromSection(DataSectionPtr section, DataSink& sink) const
{
    DataSectionPtr guid = section ? section->findChild("guid") : nullptr;
    UniqueID id;
    const bool isNone = !guid || !UniqueID::fromString(guid->asString(), id);
    if (!sink.writeNone(isNone)) {
        return false;
    }
    return isNone || sink.write(id);
}

void UserDataObjectDataType::addToMD5(IMD5Calculator& md5, const char* key) const
{
    md5.beginGroup(key, false);
    md5.addCString("name", "UserDataObjectLinkDataType");
    md5.endGroup();
}

DataType::StreamElementPtr UserDataObjectDataType::getStreamElement(size_t index, size_t& size, bool&, bool) const
{
    size = 1;
    return index == 0 ? std::make_unique<UDORefStreamElement>() : nullptr;
}

} // namespace OV
