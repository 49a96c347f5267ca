// Feeds arbitrary bytes to a client-role WebSocket filter whose handshake
// has been accepted, in reads of fuzzer-chosen sizes.
#include <openssl/sha.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "cstdmf/base64.h"
#include "cstdmf/memory_ostream.h"
#include "network/event_dispatcher.h"
#include "network/websocket_stream_filter.h"

namespace {

class ScriptedStream final : public OV::Mercury::NetworkStream {
public:
    bool writeFrom(BinaryIStream& data, bool) override
    {
        const int32_t n = data.remainingLength();
        if (!keyKnown) {
            const std::string request(static_cast<const char*>(data.retrieve(n)), static_cast<size_t>(n));
            const size_t at = request.find("Sec-WebSocket-Key: ") + 19;
            key = request.substr(at, 24);
            keyKnown = true;
        } else {
            data.retrieve(n);
        }
        return true;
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
    std::string streamToString() const override { return "fuzz"; }
    void shutDown() override {}
    bool isConnected() const override { return true; }

    std::string key;
    bool keyKnown = false;
    std::string input;
};

std::string acceptFor(const std::string& key)
{
    const std::string challenge = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(challenge.data()), challenge.size(), digest);
    return Base64::encode(digest, sizeof digest);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static OV::Mercury::EventDispatcher dispatcher;
    SmartPointer<ScriptedStream> below(new ScriptedStream);
    SmartPointer<OV::Mercury::WebSocketStreamFilter> filter(
        new OV::Mercury::WebSocketStreamFilter(below, dispatcher, "fuzz", ""));
    filter->maxMessageSize(1 << 20);
    below->input = "HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: upgrade\r\nSec-WebSocket-Accept: " +
                   acceptFor(below->key) + "\r\n\r\n";
    MemoryOStream out;
    filter->readInto(out);
    size_t at = 0;
    while (at < size) {
        const size_t chunk = 1 + data[at] % 64;
        const size_t take = std::min(chunk, size - at - 1 + (at + 1 > size ? 0 : 0));
        below->input.assign(reinterpret_cast<const char*>(data + at + 1), std::min(take, size - at - 1));
        at += 1 + take;
        if (filter->readInto(out) < 0)
            break;
    }
    return 0;
}
