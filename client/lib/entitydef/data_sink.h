#pragma once

// The piecewise building of one value: the counterpart of DataSource. The
// stream elements of a data type hand a sink each piece they read, in the
// same order as a source is asked for them (see data_source.h); a sequence
// starts with beginArray or beginTuple, which say how many elements follow.
// Every operation answers whether the piece was stored; a sink reports the
// reason of a failure itself and stays usable.

#include <cstddef>
#include <cstdint>
#include <string>

#include "cstdmf/smart_pointer.h"
#include "cstdmf/unique_id.h"
#include "cstdmf/vector2.h"
#include "cstdmf/vector3.h"
#include "cstdmf/vector4.h"
#include "entitydef/script_converted_type.h"
#include "entitydef/script_dictionary_type.h"
#include "entitydef/sink_sequence_type.h"

class BinaryIStream;
class DataSection;

namespace OV {

class DataSink {
public:
    virtual ~DataSink() = default;

    virtual bool write(const UniqueID& value) = 0;
    virtual bool write(const Vector4& value) = 0;
    virtual bool write(const Vector3& value) = 0;
    virtual bool write(const Vector2& value) = 0;
    virtual bool write(const std::u16string& value) = 0;
    virtual bool write(const std::string& value) = 0;
    virtual bool write(int64_t value) = 0;
    virtual bool write(int32_t value) = 0;
    virtual bool write(int16_t value) = 0;
    virtual bool write(int8_t value) = 0;
    virtual bool write(uint64_t value) = 0;
    virtual bool write(uint32_t value) = 0;
    virtual bool write(uint16_t value) = 0;
    virtual bool write(uint8_t value) = 0;
    virtual bool write(double value) = 0;
    virtual bool write(float value) = 0;

    // With true stores None; with false only confirms that the current
    // position is still empty.
    virtual bool writeNone(bool isNone) = 0;
    virtual bool writeBlob(const std::string& value) = 0;

    virtual bool beginArray(const SinkSequenceType* type, size_t count) = 0;
    virtual bool beginTuple(const SinkSequenceType* type, size_t count) = 0;
    virtual bool enterItem(size_t index) = 0;
    virtual bool leaveItem() = 0;

    virtual bool beginDictionary(const ScriptDictionaryType* type) = 0;
    virtual bool enterField(const std::string& name) = 0;
    // As enterField, for a field the dictionary type already knows as
    // `index` (see ScriptDictionaryType::storeSinkField); `name` lives as
    // long as the type.
    virtual bool enterKnownField(const std::string& name, int index)
    {
        static_cast<void>(index);
        return enterField(name);
    }
    virtual bool leaveField() = 0;

    // The type builds the whole value from the section or stream.
    virtual bool writeCustomType(const ScriptConvertedType& type, SmartPointer<DataSection> section) = 0;
    virtual bool writeCustomType(const ScriptConvertedType& type, BinaryIStream& stream, bool persistentOnly) = 0;
    virtual bool writeCustomType(const ScriptDictionaryType& type, SmartPointer<DataSection> section) = 0;
    virtual bool writeCustomType(const ScriptDictionaryType& type, BinaryIStream& stream, bool persistentOnly) = 0;
};

} // namespace OV
