#pragma once

// The one stream element of a fixed-size value (numbers, vectors): its
// bytes, least significant first, with no tag. The same template carries
// byte strings, as a packed length and the bytes.

#include <bit>
#include <cstring>
#include <string>

#include "cstdmf/binary_istream.h"
#include "cstdmf/binary_ostream.h"
#include "cstdmf/log.h"
#include "entitydef/data_sink.h"
#include "entitydef/data_source.h"
#include "entitydef/data_type.h"

namespace OV {

// Values are stored as the host lays them out.
static_assert(std::endian::native == std::endian::little);

namespace internal {
// Logs the short-stream message of the simple elements.
void logShortStream(const char* elementName);
// Logs a value too long for its length prefix.
void logTooLong(const char* elementName, size_t length);
} // namespace internal

template <class T>
class SimpleStreamElement final : public DataType::StreamElement {
public:
    // A value the source cannot give is still written (as zero), so the
    // stream keeps its shape.
    bool fromSourceToStream(DataSource& source, BinaryOStream& stream) const override
    {
        T value{};
        const bool ok = source.read(value);
        std::memcpy(stream.reserve(int32_t(sizeof(T))), &value, sizeof(T));
        return ok;
    }

    bool fromStreamToSink(BinaryIStream& stream, DataSink& sink) const override
    {
        const void* bytes = stream.retrieve(int32_t(sizeof(T)));
        if (stream.error()) {
            internal::logShortStream("SimpleStreamElement");
            return false;
        }
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return sink.write(value);
    }
};

template <>
class SimpleStreamElement<std::string> final : public DataType::StreamElement {
public:
    bool fromSourceToStream(DataSource& source, BinaryOStream& stream) const override;
    bool fromStreamToSink(BinaryIStream& stream, DataSink& sink) const override;
};

} // namespace OV
