#pragma once

// A scripted stream under a filter, and a small RFC 6455 frame codec for
// playing the peer.

#include <openssl/sha.h>

#include <cstdint>
#include <string>

#include "cstdmf/base64.h"
#include "cstdmf/memory_ostream.h"
#include "network/network_stream.h"

namespace OV::Mercury::testing {

// Records what is written through it and hands out scripted input.
class FakeStream final : public NetworkStream {
public:
    bool writeFrom(BinaryIStream& data, bool shouldCork) override
    {
        const int32_t n = data.remainingLength();
        written.append(static_cast<const char*>(data.retrieve(n)), static_cast<size_t>(n));
        if (!shouldCork)
            ++uncorkedWrites;
        return writeResult;
    }
    int readInto(MemoryOStream& buffer) override
    {
        if (input.empty())
            return 0;
        buffer.addBlob(input.data(), static_cast<int32_t>(input.size()));
        const int n = static_cast<int>(input.size());
        input.clear();
        return n;
    }
    std::string streamToString() const override { return "fake"; }
    void shutDown() override { ++shutDowns; }
    bool isConnected() const override { return true; }

    std::string written;
    std::string input;
    int uncorkedWrites = 0;
    int shutDowns = 0;
    bool writeResult = true;
};

struct Frame {
    bool fin = true;
    uint8_t opcode = 0;
    bool masked = false;
    int lengthForm = 0; // 7, 16 or 64
    std::string payload;
};

// Encodes a frame as a peer would send it.
inline std::string encodeFrame(uint8_t opcode, const std::string& payload, bool fin = true, bool mask = false)
{
    std::string out;
    out += static_cast<char>((fin ? 0x80 : 0) | opcode);
    const uint8_t maskBit = mask ? 0x80 : 0;
    const uint64_t n = payload.size();
    if (n <= 125) {
        out += static_cast<char>(maskBit | n);
    } else if (n <= 65535) {
        out += static_cast<char>(maskBit | 126);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n);
    } else {
        out += static_cast<char>(maskBit | 127);
        for (int i = 7; i >= 0; --i)
            out += static_cast<char>(n >> (8 * i));
    }
    if (!mask)
        return out + payload;
    const char key[4] = {0x11, 0x22, 0x33, 0x44};
    out.append(key, 4);
    for (size_t i = 0; i < payload.size(); ++i)
        out += static_cast<char>(payload[i] ^ key[i % 4]);
    return out;
}

// Decodes the frame at the front of bytes, removing it; false when incomplete.
inline bool decodeFrame(std::string& bytes, Frame& frame)
{
    if (bytes.size() < 2)
        return false;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    frame.fin = (b[0] & 0x80) != 0;
    frame.opcode = b[0] & 0x0F;
    frame.masked = (b[1] & 0x80) != 0;
    uint64_t n = b[1] & 0x7F;
    size_t at = 2;
    frame.lengthForm = 7;
    if (n == 126) {
        if (bytes.size() < 4)
            return false;
        n = uint64_t(b[2]) << 8 | b[3];
        at = 4;
        frame.lengthForm = 16;
    } else if (n == 127) {
        if (bytes.size() < 10)
            return false;
        n = 0;
        for (int i = 2; i < 10; ++i)
            n = n << 8 | b[i];
        at = 10;
        frame.lengthForm = 64;
    }
    const size_t keyAt = at;
    if (frame.masked)
        at += 4;
    if (bytes.size() < at + n)
        return false;
    frame.payload = bytes.substr(at, n);
    if (frame.masked)
        for (size_t i = 0; i < n; ++i)
            frame.payload[i] = static_cast<char>(frame.payload[i] ^ b[keyAt + i % 4]);
    bytes.erase(0, at + n);
    return true;
}

inline std::string acceptFor(const std::string& key)
{
    const std::string challenge = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(challenge.data()), challenge.size(), digest);
    return Base64::encode(digest, sizeof digest);
}

// The Sec-WebSocket-Key of a handshake request.
inline std::string keyOf(const std::string& request)
{
    const std::string field = "Sec-WebSocket-Key: ";
    const size_t at = request.find(field);
    if (at == std::string::npos)
        return {};
    return request.substr(at + field.size(), request.find("\r\n", at) - at - field.size());
}

inline std::string switchingProtocols(const std::string& accept)
{
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: WebSocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Accept: " +
           accept + "\r\n\r\n";
}

} // namespace OV::Mercury::testing
