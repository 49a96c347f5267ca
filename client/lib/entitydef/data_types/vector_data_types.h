#pragma once

// VECTOR2, VECTOR3 and VECTOR4: N single-precision floats, on the stream
// x, y, z, w as 4-byte little-endian floats with no prefix. A value is a
// Math.VectorN or any sequence of N numbers.

#include <cstring>

#include "cstdmf/binary_istream.h"
#include "cstdmf/vector2.h"
#include "cstdmf/vector3.h"
#include "cstdmf/vector4.h"
#include "entitydef/data_type.h"
#include "entitydef/data_types/numeric_data_types.h"
#include "entitydef/data_types/simple_stream_element.h"
#include "entitydef/md5_calculator.h"
#include "entitydef/script_values.h"

namespace OV {

template <class V>
class VectorDataType final : public DataType {
public:
    static constexpr int N = int(sizeof(V) / sizeof(float));

    explicit VectorDataType(MetaDataType* metaDataType) : DataType(metaDataType, false) {}

    const V& defaultValue() const { return defaultValue_; }

    void setDefaultSection(DataSectionPtr section) override { defaultValue_ = section ? read(*section) : V(); }

    bool getDefaultValue(DataSink& sink) const override { return sink.write(defaultValue_); }

    bool isSameType(ScriptObject value) const override { return ScriptValues::isVectorLike(value.get(), N); }

    int fixedStreamSize() const override { return 4 * N; }

    bool addToSection(DataSource& source, DataSectionPtr section) const override
    {
        V value;
        return source.read(value) && section && store(*section, value);
    }

    bool createFromSection(DataSectionPtr section, DataSink& sink) const override
    {
        return sink.write(section ? read(*section) : V());
    }

    bool fromStreamToSection(BinaryIStream& stream, DataSectionPtr section, bool) const override
    {
        if (!section) {
            return false;
        }
        const void* bytes = stream.retrieve(int32_t(sizeof(V)));
        if (stream.error()) {
            return false;
        }
        V value;
        std::memcpy(&value, bytes, sizeof(V));
        return store(*section, value);
    }

    void addToMD5(IMD5Calculator& md5, const char* key) const override
    {
        md5.beginGroup(key, false);
        md5.addCString("name", "Vector");
        md5.addInt32("size", N);
        md5.endGroup();
    }

    // Component by component, x first; NaNs order as the float types'.
    bool operator<(const DataType& other) const override
    {
        if (pMetaDataType() != other.pMetaDataType()) {
            return DataType::operator<(other);
        }
        const V& otherDefault = static_cast<const VectorDataType&>(other).defaultValue_;
        for (int i = 0; i < N; ++i) {
            if (floatLess(defaultValue_[i], otherDefault[i])) {
                return true;
            }
            if (floatLess(otherDefault[i], defaultValue_[i])) {
                return false;
            }
        }
        return false;
    }

    StreamElementPtr getStreamElement(size_t index, size_t& size, bool&, bool) const override
    {
        size = 1;
        return index == 0 ? std::make_unique<SimpleStreamElement<V>>() : nullptr;
    }

private:
    static V read(DataSection& section)
    {
        if constexpr (N == 2) {
            return section.asVector2(Vector2());
        } else if constexpr (N == 3) {
            return section.asVector3(Vector3());
        } else {
            return section.asVector4(Vector4());
        }
    }

    static bool store(DataSection& section, const V& value)
    {
        if constexpr (N == 2) {
            return section.setVector2(value);
        } else if constexpr (N == 3) {
            return section.setVector3(value);
        } else {
            return section.setVector4(value);
        }
    }

    V defaultValue_;
};

} // namespace OV
