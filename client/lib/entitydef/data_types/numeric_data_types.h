#pragma once

// INT8 to UINT64, FLOAT32 (also FLOAT) and FLOAT64: one fixed-size
// little-endian number on the stream, a default from the "Default" child,
// and a script-value test with range checks for the narrow integers.
//
// One template serves the family; what differs between members (the
// section reads and writes, the converter of the test, the digest name)
// follows from the number type.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "cstdmf/binary_istream.h"
#include "cstdmf/binary_ostream.h"
#include "cstdmf/log.h"
#include "entitydef/data_type.h"
#include "entitydef/data_types/simple_stream_element.h"
#include "entitydef/md5_calculator.h"
#include "entitydef/script_values.h"
#include "pyscript/script_data.h"

namespace OV {

// A strict weak order over all floats: numbers as usual, then every NaN,
// ordered by bit pattern, so types with NaN defaults are shared
// consistently.
template <class F>
bool floatLess(F a, F b)
{
    const bool aNaN = std::isnan(a);
    const bool bNaN = std::isnan(b);
    if (!aNaN && !bNaN) {
        return a < b;
    }
    if (aNaN != bNaN) {
        return bNaN;
    }
    using Bits = std::conditional_t<sizeof(F) == 4, uint32_t, uint64_t>;
    return std::bit_cast<Bits>(a) < std::bit_cast<Bits>(b);
}

template <class T>
class NumericDataType final : public DataType {
public:
    static constexpr bool isFloat = std::is_floating_point_v<T>;
    // The members below INT32 check the converted number's range.
    static constexpr bool isNarrow = !isFloat && sizeof(T) < 4;

    explicit NumericDataType(MetaDataType* metaDataType) : DataType(metaDataType, true) {}

    T defaultValue() const { return defaultValue_; }

    void setDefaultSection(DataSectionPtr section) override { defaultValue_ = section ? readDefault(*section) : T(0); }

    bool getDefaultValue(DataSink& sink) const override { return sink.write(defaultValue_); }

    bool isSameType(ScriptObject value) const override
    {
        if constexpr (isFloat) {
            return ScriptValues::isFloatLike(value.get());
        } else {
            Converted number = 0;
            if (Script::setData(value.get(), number, "") != 0) {
                ScriptValues::clearError();
                return false;
            }
            if constexpr (isNarrow) {
                if (Converted(T(number)) != number) {
                    OV_LOGF(Logging::Level::Error, "Other",
                            "IntegerDataType::isSameType: %zd is out of range (truncated = %zd).\n", ptrdiff_t(number),
                            ptrdiff_t(T(number)));
                    return false;
                }
            }
            return true;
        }
    }

    int fixedStreamSize() const override { return int(sizeof(T)); }

    bool addToSection(DataSource& source, DataSectionPtr section) const override
    {
        T value{};
        if (!source.read(value)) {
            if constexpr (isFloat) {
                ScriptValues::clearError();
            }
            return false;
        }
        return section && store(*section, value);
    }

    bool createFromSection(DataSectionPtr section, DataSink& sink) const override
    {
        return sink.write(section ? readValue(*section) : T(0));
    }

    bool fromStreamToSection(BinaryIStream& stream, DataSectionPtr section, bool) const override
    {
        if (!section) {
            return false;
        }
        const void* bytes = stream.retrieve(int32_t(sizeof(T)));
        if (stream.error()) {
            return false;
        }
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return store(*section, value);
    }

    bool fromSectionToStream(DataSectionPtr section, BinaryOStream& stream, bool persistentOnly) const override
    {
        if constexpr (isFloat) {
            // No script object between section and stream.
            if (!section) {
                return false;
            }
            const T value = readValue(*section);
            std::memcpy(stream.reserve(int32_t(sizeof(T))), &value, sizeof(T));
            return true;
        } else {
            return DataType::fromSectionToStream(section, stream, persistentOnly);
        }
    }

    void addToMD5(IMD5Calculator& md5, const char* key) const override
    {
        md5.beginGroup(key, false);
        if constexpr (isFloat) {
            md5.addCString("name", sizeof(T) == 4 ? "Float" : "Float64");
        } else {
            md5.addCString("name", std::is_signed_v<T> ? "Int" : "Uint");
            md5.addInt32("size", int32_t(sizeof(T)));
        }
        md5.endGroup();
    }

    bool operator<(const DataType& other) const override
    {
        if (pMetaDataType() != other.pMetaDataType()) {
            return DataType::operator<(other);
        }
        const T otherDefault = static_cast<const NumericDataType&>(other).defaultValue_;
        if constexpr (isFloat) {
            return floatLess(defaultValue_, otherDefault);
        } else {
            return defaultValue_ < otherDefault;
        }
    }

    StreamElementPtr getStreamElement(size_t index, size_t& size, bool&, bool) const override
    {
        size = 1;
        return index == 0 ? std::make_unique<SimpleStreamElement<T>>() : nullptr;
    }

private:
    // What the script test converts to: the int rule for the members up to
    // INT32, the member's own converter above.
    using Converted = std::conditional_t<(sizeof(T) < 4), int32_t, T>;

    static T readDefault(DataSection& section)
    {
        if constexpr (isFloat || sizeof(T) > 4 || std::is_same_v<T, uint32_t>) {
            return readValue(section);
        } else {
            return T(section.asInt(0));
        }
    }

    static T readValue(DataSection& section)
    {
        if constexpr (std::is_same_v<T, float>) {
            return section.asFloat(0.f);
        } else if constexpr (std::is_same_v<T, double>) {
            return section.asDouble(0.0);
        } else if constexpr (std::is_same_v<T, uint32_t>) {
            return section.asUInt(0);
        } else if constexpr (std::is_same_v<T, int64_t>) {
            return section.asInt64(0);
        } else if constexpr (std::is_same_v<T, uint64_t>) {
            return section.asUInt64(0);
        } else {
            return T(section.asLong(0));
        }
    }

    static bool store(DataSection& section, T value)
    {
        if constexpr (std::is_same_v<T, float>) {
            return section.setFloat(value);
        } else if constexpr (std::is_same_v<T, double>) {
            return section.setDouble(value);
        } else if constexpr (std::is_same_v<T, uint32_t>) {
            return section.setUInt(value);
        } else if constexpr (std::is_same_v<T, int64_t>) {
            return section.setInt64(value);
        } else if constexpr (std::is_same_v<T, uint64_t>) {
            return section.setUInt64(value);
        } else {
            return section.setLong(int32_t(value));
        }
    }

    T defaultValue_ = 0;
};

template <class T>
using IntegerDataType = NumericDataType<T>;
template <class T>
using LongIntegerDataType = NumericDataType<T>;
template <class T>
using FloatDataType = NumericDataType<T>;

} // namespace OV
