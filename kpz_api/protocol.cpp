#include "kpz_api/protocol.h"

#include <boost/iostreams/device/back_inserter.hpp>
#include <boost/iostreams/stream.hpp>
#include <functional>

#include "kpz_api/archive.h"
#include "kpz_api/ipc_errors.h"

namespace Ipc {

namespace {

constexpr uint16_t kSignature = 0xDCEA;
constexpr size_t kHeaderSize = 6;

struct ProtocolFactory {
    int version;
    std::function<std::shared_ptr<Protocol>()> make;
};

const ProtocolFactory kFactories[] = {
    {200, [] { return std::make_shared<Protocol_v2>(); }},
};

template <class Body>
auto asSerializationError(Body body)
{
    try {
        return body();
    } catch (const std::exception& e) {
        throw SerializationError(e.what());
    }
}

void storeLittleEndian(std::vector<char>& message, size_t offset, uint32_t value, size_t width)
{
    for (size_t i = 0; i < width; ++i) {
        message[offset + i] = static_cast<char>(value >> (8 * i));
    }
}

} // namespace

void Protocol::writeHeader(std::vector<char>& message)
{
    writeMagic(message);
    writeVersion(message);
}

void Protocol::writeMagic(std::vector<char>& message)
{
    asSerializationError([&] {
        message.resize(2);
        storeLittleEndian(message, 0, kSignature, 2);
    });
}

void Protocol::writeVersion(std::vector<char>& message)
{
    asSerializationError([&] {
        message.resize(kHeaderSize);
        storeLittleEndian(message, 2, version(), 4);
    });
}

std::vector<char> Protocol_v2::encode(const CommandList& commands)
{
    std::vector<char> message;
    writeHeader(message);
    asSerializationError([&] {
        boost::iostreams::stream<boost::iostreams::back_insert_device<std::vector<char>>> out(message);
        {
            cereal::BinaryOutputArchive archive(out);
            archive(commands);
        }
        out.flush();
    });
    return message;
}

CommandList Protocol_v2::decode(const std::vector<char>& message)
{
    if (message.size() < kHeaderSize) {
        return {};
    }
    return asSerializationError([&] {
        BoundedInputArchive archive(message.data() + kHeaderSize, message.size() - kHeaderSize);
        CommandList commands;
        archive(commands);
        return commands;
    });
}

std::shared_ptr<Protocol> createProtocol()
{
    for (const ProtocolFactory& factory : kFactories) {
        if (factory.version == 200) {
            return factory.make();
        }
    }
    return nullptr;
}

} // namespace Ipc
