#pragma once

// The piecewise reading of one value. The stream elements of a data type ask
// a source for each piece of the value in the order of the type's encoding:
//
//   simple value      one read (readBlob for blobs)
//   value or None     readNone first; nothing more for None
//   sequence          beginSequence, then per element enterItem, the
//                     element's own pieces, leaveItem
//   dictionary        beginDictionary, then per field enterField, the
//                     field's own pieces, leaveField
//   custom type       one readCustomType for the whole value
//
// Every operation answers whether it succeeded. A source reports the reason
// of a failure itself and stays usable; the walk goes on and fails as a
// whole at its end.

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

class BinaryOStream;
class DataSection;

namespace OV {

class DataSource {
public:
    virtual ~DataSource() = default;

    virtual bool read(UniqueID& value) = 0;
    virtual bool read(Vector4& value) = 0;
    virtual bool read(Vector3& value) = 0;
    virtual bool read(Vector2& value) = 0;
    virtual bool read(std::u16string& value) = 0;
    virtual bool read(std::string& value) = 0;
    virtual bool read(int64_t& value) = 0;
    virtual bool read(int32_t& value) = 0;
    virtual bool read(int16_t& value) = 0;
    virtual bool read(int8_t& value) = 0;
    virtual bool read(uint64_t& value) = 0;
    virtual bool read(uint32_t& value) = 0;
    virtual bool read(uint16_t& value) = 0;
    virtual bool read(uint8_t& value) = 0;
    virtual bool read(double& value) = 0;
    virtual bool read(float& value) = 0;

    // Whether the current value is None; false when there is no current
    // value.
    virtual bool readNone(bool& isNone) = 0;
    virtual bool readBlob(std::string& value) = 0;

    // Opens the current value as a sequence and gives its element count.
    virtual bool beginSequence(size_t& count) = 0;
    virtual bool enterItem(size_t index) = 0;
    virtual bool leaveItem() = 0;

    // Opens the current value as a dictionary (any mapping without a type).
    virtual bool beginDictionary(const ScriptDictionaryType* type) = 0;
    virtual bool enterField(const std::string& name) = 0;
    virtual bool leaveField() = 0;

    // The type writes the whole current value itself.
    virtual bool readCustomType(const ScriptConvertedType& type, SmartPointer<DataSection> section) = 0;
    virtual bool readCustomType(const ScriptConvertedType& type, BinaryOStream& stream, bool persistentOnly) = 0;
    virtual bool readCustomType(const ScriptDictionaryType& type, SmartPointer<DataSection> section) = 0;
    virtual bool readCustomType(const ScriptDictionaryType& type, BinaryOStream& stream, bool persistentOnly) = 0;
};

} // namespace OV
