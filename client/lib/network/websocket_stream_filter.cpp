#include "network/websocket_stream_filter.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstring>

#include "cstdmf/base64.h"
#include "cstdmf/log.h"
#include "cstdmf/memory_istream.h"
#include "network/event_dispatcher.h"
#include "network/http_message.h"

namespace OV::Mercury {

namespace {

constexpr const char* kGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr const char* kVersion = "13";
constexpr int64_t kCloseWaitMicros = 1000000;

enum Opcode : uint8_t {
    OPCODE_CONTINUATION = 0,
    OPCODE_TEXT = 1,
    OPCODE_BINARY = 2,
    OPCODE_CLOSE = 8,
    OPCODE_PING = 9,
    OPCODE_PONG = 10,
};

std::string acceptFor(const std::string& key)
{
    const std::string challenge = key + kGuid;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(challenge.data()), challenge.size(), digest);
    return Base64::encode(digest, sizeof digest);
}

class CloseFrameWaiter final : public TimerHandler {
public:
    void handleTimeout(TimerHandle, void* arg) override
    {
        static_cast<WebSocketStreamFilter*>(arg)->onCloseFrameReceiveTimeout();
    }
};

CloseFrameWaiter closeFrameWaiter;

// Where the head of an HTTP message ends (after its empty line), or npos.
size_t headEnd(const std::string& bytes)
{
    size_t start = 0;
    while (bytes.compare(start, 2, "\r\n") == 0)
        start += 2;
    const size_t end = bytes.find("\r\n\r\n", start);
    return end == std::string::npos ? end : end + 4;
}

} // namespace

WebSocketStreamFilter::WebSocketStreamFilter(SmartPointer<NetworkStream> below, EventDispatcher& dispatcher,
                                             const std::string& host, const std::string& origin)
    : StreamFilter(std::move(below)), dispatcher_(dispatcher), isClient_(true)
{
    sendHandshakeRequest(host, origin);
}

WebSocketStreamFilter::WebSocketStreamFilter(SmartPointer<NetworkStream> below, EventDispatcher& dispatcher,
                                             WebSocketHandshakeAcceptor* acceptor)
    : StreamFilter(std::move(below)), dispatcher_(dispatcher), acceptor_(acceptor), isClient_(false)
{
}

WebSocketStreamFilter::~WebSocketStreamFilter()
{
    closeWaiter_.cancel();
}

const char* WebSocketStreamFilter::opcodeName(int opcode)
{
    switch (opcode) {
    case OPCODE_CONTINUATION:
        return "OPCODE_CONTINUATION";
    case OPCODE_TEXT:
        return "OPCODE_TEXT";
    case OPCODE_BINARY:
        return "OPCODE_BINARY";
    case OPCODE_CLOSE:
        return "OPCODE_CLOSE";
    case OPCODE_PING:
        return "OPCODE_PING";
    case OPCODE_PONG:
        return "OPCODE_PONG";
    default:
        return "<Unknown OPCODE>";
    }
}

const char* WebSocketStreamFilter::closeCodeName(int code)
{
    switch (code) {
    case 1000:
        return "Normal closure";
    case 1001:
        return "Going away";
    case 1002:
        return "Protocol error";
    case 1003:
        return "Unsupported data";
    case 1004:
        return "Reserved";
    case 1005:
        return "No status received";
    case 1006:
        return "Abnormal closure";
    case 1007:
        return "Invalid frame payload data";
    case 1008:
        return "Policy violation";
    case 1009:
        return "Message too big";
    case 1010:
        return "Mandatory extension";
    case 1011:
        return "Internal server error";
    case 1015:
        return "TLS handshake failed";
    default:
        return "Unknown";
    }
}

std::set<std::string> WebSocketStreamFilter::splitTokens(const std::string& text, const char* separators)
{
    std::set<std::string> tokens;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t end = text.find_first_of(separators, from);
        const size_t stop = end == std::string::npos ? text.size() : end;
        if (stop > from)
            tokens.insert(text.substr(from, stop - from));
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    return tokens;
}

std::string WebSocketStreamFilter::joinTokens(const std::set<std::string>& tokens)
{
    std::string joined;
    for (const std::string& token : tokens) {
        if (!joined.empty())
            joined += ',';
        joined += token;
    }
    return joined;
}

std::string WebSocketStreamFilter::streamToString() const
{
    return std::string(isClient_ ? "ws-server+" : "ws-client+") + below().streamToString();
}

void WebSocketStreamFilter::shutDown()
{
    closeState_ = 2;
    below().shutDown();
}

bool WebSocketStreamFilter::hasUnsentData() const
{
    return pendingOutput_.remainingLength() > 0 || below().hasUnsentData();
}

bool WebSocketStreamFilter::isConnected() const
{
    return closeState_ == 0 && below().isConnected();
}

bool WebSocketStreamFilter::onInactivityTimeout()
{
    if (handshakeDone_) {
        sendCloseFrame(1002, "Inactivity timeout");
        closeState_ = 2;
    }
    return false;
}

bool WebSocketStreamFilter::prepareShutDown()
{
    if (closeState_ == 1)
        return false;
    if (closeState_ == 2 || !handshakeDone_)
        return below().prepareShutDown();
    sendCloseFrame(1000, "Normal closure");
    closeState_ = 1;
    closeWaiter_ = dispatcher_.addOnceOffTimer(kCloseWaitMicros, &closeFrameWaiter, this, "CloseFrameWaiter");
    return false;
}

void WebSocketStreamFilter::onCloseFrameReceiveTimeout()
{
    const SmartPointer<NetworkStream> keepAlive(this);
    closeWaiter_ = TimerHandle();
    OV_LOGF(Logging::Level::Trace, nullptr, "WebSocketStreamFilter::onCloseFrameReceiveTimeout( %s )\n",
            streamToString().c_str());
    shutDown();
}

bool WebSocketStreamFilter::writeRaw(const std::string& text)
{
    MemoryIStream data(text.data(), static_cast<int32_t>(text.size()));
    return below().writeFrom(data, false);
}

void WebSocketStreamFilter::sendHandshakeRequest(const std::string& host, const std::string& origin)
{
    unsigned char nonce[16];
    RAND_bytes(nonce, sizeof nonce);
    const std::string key = Base64::encode(nonce, sizeof nonce);
    expectedAccept_ = acceptFor(key);
    std::string request = "GET / HTTP/1.1\r\nHost: " + host +
                          "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Key: " + key +
                          "\r\nSec-WebSocket-Version: " + kVersion + "\r\n";
    if (!origin.empty())
        request += "Origin: " + origin + "\r\n";
    request += "\r\n";
    writeRaw(request);
}

bool WebSocketStreamFilter::receiveHandshake()
{
    const auto received = static_cast<int32_t>(receiveBuffer_.size());
    if (received <= 4)
        return true;
    const size_t end = headEnd(receiveBuffer_);
    const int32_t limit = isClient_ ? kMaxClientHandshakeSize : kMaxServerHandshakeSize;
    if ((end == std::string::npos && received > limit) || (end != std::string::npos && end > size_t(limit))) {
        OV_LOGF(Logging::Level::Debug, nullptr,
                "WebSocketStreamFilter::receiveHandshake: Length of handshake header from %s exceeds limit of %d "
                "bytes (so far received %d bytes)\n",
                streamToString().c_str(), limit, received);
        receiveBuffer_.clear();
        return false;
    }
    if (end == std::string::npos)
        return true;
    // Frames the peer sent right behind its head stay for the frame layer.
    const std::string head = receiveBuffer_.substr(0, end);
    receiveBuffer_.erase(0, end);
    return isClient_ ? processHandshakeFromServer(head) : processHandshakeFromClient(head);
}

bool WebSocketStreamFilter::processHandshakeFromServer(const std::string& head)
{
    HTTPResponse response;
    const char* cursor = head.data();
    if (!response.parse(cursor, head.size())) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "WebSocketStreamFilter::receiveHandshake: Could not parse handshake response from %s\n",
                streamToString().c_str());
        return false;
    }
    const std::string name = streamToString();
    uint32_t major = 0;
    uint32_t minor = 0;
    HTTPMessage::parseHTTPVersion(response.version, major, minor);
    if (major == 0 || (major == 1 && minor == 0)) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "WebSocketStreamFilter::processHandshakeFromServer( %s ): Bad HTTP version: %u.%u\n", name.c_str(),
                major, minor);
        return false;
    }
    if (response.statusCode != "101") {
        OV_LOGF(Logging::Level::Error, nullptr,
                "WebSocketStreamFilter::processHandshakeFromServer( %s ): Invalid status code: \"%s\"\n", name.c_str(),
                response.statusCode.c_str());
        return false;
    }
    if (!response.headerEquals("upgrade", "websocket")) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "WebSocketStreamFilter::processHandshakeFromServer( %s ): Invalid Upgrade header: \"%s\"\n",
                name.c_str(), response.getHeader("upgrade").c_str());
        return false;
    }
    if (!response.headerEquals("connection", "upgrade")) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "WebSocketStreamFilter::processHandshakeFromServer( %s ): Invalid Connection header: \"%s\"\n",
                name.c_str(), response.getHeader("connection").c_str());
        return false;
    }
    if (response.getHeader("sec-websocket-accept") != expectedAccept_) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "WebSocketStreamFilter::processHandshakeFromServer( %s ): Invalid Sec-WebSocket-Accept header: "
                "\"%s\"\n",
                name.c_str(), response.getHeader("sec-websocket-accept").c_str());
        return false;
    }
    expectedAccept_.clear();
    OV_LOGF(Logging::Level::Trace, nullptr,
            "WebSocketStreamFilter::processHandshakeFromServer( %s ): Handshake received successfully\n", name.c_str());
    handshakeDone_ = true;
    flushPendingOutput();
    return true;
}

bool WebSocketStreamFilter::doesClientHandshakePassBasicChecks(const HTTPRequest& request)
{
    const std::string name = streamToString();
    uint32_t major = 0;
    uint32_t minor = 0;
    HTTPMessage::parseHTTPVersion(request.version, major, minor);
    std::string failure;
    if (request.method != "GET")
        failure = "Invalid request method: \"" + request.method + "\"";
    else if (major == 0 || (major == 1 && minor == 0))
        failure = "Bad HTTP version: " + std::to_string(major) + "." + std::to_string(minor);
    else if (!request.hasHeader("host"))
        failure = "Missing Host header";
    else if (!request.hasHeader("upgrade") || !request.headerContains("upgrade", "websocket"))
        failure = "Missing or invalid Upgrade header \"" + request.getHeader("upgrade") + "\"";
    else if (!request.hasHeader("connection") || !request.headerContains("connection", "upgrade"))
        failure = "Missing or invalid Connection header \"" + request.getHeader("connection") + "\"";
    else if (!request.hasHeader("sec-websocket-key"))
        failure = "Missing Sec-WebSocket-Key header";
    else if (!request.hasHeader("sec-websocket-version") || request.getHeader("sec-websocket-version") != kVersion)
        failure = "Header Sec-WebSocket-Version value invalid: \"" + request.getHeader("sec-websocket-version") + "\"";
    if (failure.empty())
        return true;
    OV_LOGF(Logging::Level::Debug, nullptr, "WebSocketStreamFilter::doesClientHandshakePassBasicChecks( %s ): %s\n",
            name.c_str(), failure.c_str());
    return false;
}

bool WebSocketStreamFilter::processDigestChallenge(const HTTPRequest& request, std::string& accept)
{
    const std::string key = request.getHeader("sec-websocket-key");
    std::string decoded;
    if (!Base64::decodeToString(key, decoded)) {
        OV_LOGF(Logging::Level::Debug, nullptr,
                "WebSocketStreamFilter::processDigestChallenge( %s ): Header Sec-WebSocket-Key not valid Base-64\n",
                streamToString().c_str());
        return false;
    }
    if (decoded.size() != 16) {
        OV_LOGF(Logging::Level::Debug, nullptr,
                "WebSocketStreamFilter::processDigestChallenge( %s ): Header Sec-WebSocket-Key has invalid size: %zu "
                "bytes\n",
                streamToString().c_str(), decoded.size());
        return false;
    }
    accept = acceptFor(key);
    return true;
}

bool WebSocketStreamFilter::processHandshakeFromClient(const std::string& head)
{
    HTTPRequest request;
    const char* cursor = head.data();
    if (!request.parse(cursor, head.size())) {
        OV_LOGF(Logging::Level::Debug, nullptr,
                "WebSocketStreamFilter::receiveHandshake: Could not parse handshake request from %s\n",
                streamToString().c_str());
        return false;
    }
    std::string accept;
    if (!doesClientHandshakePassBasicChecks(request) || !processDigestChallenge(request, accept)) {
        sendHandshakeError("400", "Bad Request");
        return false;
    }
    const std::set<std::string> requested = splitTokens(request.getHeader("sec-websocket-protocol"), ",");
    std::set<std::string> accepted = requested;
    if (acceptor_ != nullptr && !acceptor_->acceptHandshake(*this, request, accepted))
        return false;
    std::set<std::string> discarded;
    for (const std::string& protocol : requested)
        if (accepted.count(protocol) == 0)
            discarded.insert(protocol);
    const std::string origin = request.getHeader("origin");
    OV_LOGF(Logging::Level::Trace, nullptr,
            "WebSocketStreamFilter::processHandshakeFromClient( %s ): Handshake received successfully ws://%s/%s "
            "[origin: %s, subprotocols: %s (discarded: %s)]\n",
            streamToString().c_str(), request.getHeader("host").c_str(), request.uri.c_str(),
            origin.empty() ? "none" : origin.c_str(), joinTokens(accepted).c_str(),
            discarded.empty() ? "(none)" : joinTokens(discarded).c_str());
    std::string extra;
    if (request.hasHeader("sec-websocket-protocol"))
        extra += "Sec-WebSocket-Protocol: " + joinTokens(accepted) + "\r\n";
    extra += "Sec-WebSocket-Accept: " + accept + "\r\n";
    sendHandshakeResponse(extra);
    handshakeDone_ = true;
    flushPendingOutput();
    return true;
}

bool WebSocketStreamFilter::sendHandshakeResponse(const std::string& extraFields)
{
    return writeRaw("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" + extraFields +
                    "\r\n");
}

bool WebSocketStreamFilter::sendHandshakeError(const std::string& status, const std::string& reason)
{
    return writeRaw("HTTP/1.1 " + status + " " + reason + "\r\nSec-WebSocket-Version: " + kVersion + "\r\n\r\n");
}

int WebSocketStreamFilter::readInto(MemoryOStream& out)
{
    const SmartPointer<NetworkStream> keepAlive(this);
    const int got = below().readInto(incoming_);
    if (incoming_.remainingLength() > 0) {
        const int32_t n = incoming_.remainingLength();
        receiveBuffer_.append(static_cast<const char*>(incoming_.retrieve(n)), static_cast<size_t>(n));
    }
    incoming_.reset();
    if (got == 0)
        return 0;

    if (!handshakeDone_) {
        if (!receiveHandshake()) {
            OV_LOGF(Logging::Level::Debug, nullptr, "WebSocketStreamFilter::readInto( %s ): Failed handshake\n",
                    streamToString().c_str());
            shutDown();
            return -1;
        }
        if (!handshakeDone_)
            return 0;
    }

    int total = 0;
    for (;;) {
        const uint64_t avail = receiveBuffer_.size();
        if (avail >= 2 && lengthFieldSize_ == 0) {
            const uint8_t length7 = static_cast<uint8_t>(receiveBuffer_[1]) & 0x7F;
            lengthFieldSize_ = length7 <= 125 ? 1 : (length7 == 126 ? 3 : 9);
        }
        if (frameSize_ == 0 && lengthFieldSize_ != 0 && avail >= uint64_t(1 + lengthFieldSize_)) {
            frameSize_ = calculateFrameSize();
            const uint64_t header = 1 + lengthFieldSize_ + ((receiveBuffer_[1] & 0x80) ? 4 : 0);
            if (refuseOversized(messageBuffer_.size() + (frameSize_ - header)))
                return -1;
        }
        if (frameSize_ == 0 || avail < frameSize_)
            break;
        const int result = processFrameFragment(out);
        if (result == -1)
            return -1;
        total += result;
    }
    return total;
}

bool WebSocketStreamFilter::refuseOversized(uint64_t length)
{
    if (length <= maxMessageSize_)
        return false;
    OV_LOGF(Logging::Level::Error, nullptr,
            "WebSocketStreamFilter::readInto( %s ): Message of %llu bytes exceeds the limit of %llu bytes\n",
            streamToString().c_str(), static_cast<unsigned long long>(length),
            static_cast<unsigned long long>(maxMessageSize_));
    if (handshakeDone_)
        sendCloseFrame(1009, closeCodeName(1009));
    shutDown();
    return true;
}

uint64_t WebSocketStreamFilter::calculateFrameSize() const
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(receiveBuffer_.data());
    uint64_t header = 1 + static_cast<uint64_t>(lengthFieldSize_) + ((bytes[1] & 0x80) ? 4 : 0);
    uint64_t payload = 0;
    if (lengthFieldSize_ == 1) {
        payload = bytes[1] & 0x7F;
    } else if (lengthFieldSize_ == 3) {
        payload = uint64_t(bytes[2]) << 8 | bytes[3];
    } else {
        for (int i = 2; i < 10; ++i)
            payload = payload << 8 | bytes[i];
    }
    // A length near 2^64 cannot be buffered; it is refused by size, not wrapped.
    if (payload > UINT64_MAX - header)
        return UINT64_MAX;
    return header + payload;
}

int WebSocketStreamFilter::processFrameFragment(MemoryOStream& out)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(receiveBuffer_.data());
    const bool fin = (bytes[0] & 0x80) != 0;
    const uint8_t opcode = bytes[0] & 0x0F;
    const bool masked = (bytes[1] & 0x80) != 0;
    const bool wasInProgress = messageOpcode_ != 0;
    const char* reason = nullptr;
    if (!wasInProgress) {
        if (opcode == OPCODE_CONTINUATION) {
            OV_LOGF(Logging::Level::Debug, nullptr,
                    "WebSocketStreamFilter::processFrameFragment: %s: Got continuation opcode on first fragment\n",
                    streamToString().c_str());
            reason = "Got continuation opcode on first fragment";
        } else {
            messageOpcode_ = opcode;
        }
    } else if (opcode != OPCODE_CONTINUATION) {
        OV_LOGF(Logging::Level::Debug, nullptr,
                "WebSocketStreamFilter::processFrameFragment: %s: Got non-zero opcode %s on continuation frame\n",
                streamToString().c_str(), opcodeName(opcode));
        reason = "Non-zero opcode on continuation frame";
    }
    if (reason != nullptr) {
        if (handshakeDone_)
            sendCloseFrame(1002, reason);
        shutDown();
        return -1;
    }

    const size_t header = 1 + static_cast<size_t>(lengthFieldSize_) + (masked ? 4 : 0);
    const size_t payloadLength = static_cast<size_t>(frameSize_) - header;
    const size_t start = messageBuffer_.size();
    messageBuffer_.append(receiveBuffer_, header, payloadLength);
    if (masked) {
        const uint8_t* key = bytes + header - 4;
        for (size_t i = 0; i < payloadLength; ++i)
            messageBuffer_[start + i] = static_cast<char>(messageBuffer_[start + i] ^ key[i % 4]);
    }
    receiveBuffer_.erase(0, static_cast<size_t>(frameSize_));
    lengthFieldSize_ = 0;
    frameSize_ = 0;
    if (!fin)
        return 0;
    const int result = processFrame(out);
    messageOpcode_ = 0;
    messageBuffer_.clear();
    return result;
}

int WebSocketStreamFilter::processFrame(MemoryOStream& out)
{
    switch (messageOpcode_) {
    case OPCODE_BINARY:
        out.addBlob(messageBuffer_.data(), static_cast<int32_t>(messageBuffer_.size()));
        return static_cast<int>(messageBuffer_.size());
    case OPCODE_TEXT:
        if (handshakeDone_)
            sendCloseFrame(1002, "Text frames not accepted\n");
        shutDown();
        return -1;
    case OPCODE_CLOSE:
        OV_LOGF(Logging::Level::Trace, nullptr, "WebSocketStreamFilter::processFrame: %s: Got CLOSE frame\n",
                streamToString().c_str());
        processCloseFrame();
        return 0;
    case OPCODE_PING:
        return sendFrame(OPCODE_PONG, reinterpret_cast<const uint8_t*>(messageBuffer_.data()), messageBuffer_.size())
                   ? 0
                   : -1;
    default:
        return 0;
    }
}

void WebSocketStreamFilter::processCloseFrame()
{
    if (closeState_ == 1) {
        closeWaiter_.cancel();
        shutDown();
        return;
    }
    if (closeState_ != 0)
        return;
    uint16_t code = 0;
    std::string reason;
    if (messageBuffer_.size() >= 2) {
        code = static_cast<uint16_t>(uint8_t(messageBuffer_[0]) << 8 | uint8_t(messageBuffer_[1]));
        reason = messageBuffer_.substr(2);
    }
    OV_LOGF(Logging::Level::Trace, nullptr,
            "WebSocketStreamFilter::processCloseFrame( %s ): Got CLOSE: %04hu : \"%s\"\n", streamToString().c_str(),
            code, reason.c_str());
    closeState_ = 2;
    if (!sendCloseFrame(code, reason))
        OV_LOGF(Logging::Level::Debug, nullptr,
                "WebSocketStreamFilter::processCloseFrame(%s): Failed to send CLOSE reply to peer\n",
                streamToString().c_str());
    shutDown();
}

bool WebSocketStreamFilter::sendCloseFrame(uint16_t code, const std::string& reason)
{
    if (closeState_ == 1)
        return true;
    flushPendingOutput();
    std::string body;
    body += static_cast<char>(code >> 8);
    body += static_cast<char>(code & 0xFF);
    body += reason;
    OV_LOGF(Logging::Level::Debug, nullptr, "WebSocketStreamFilter::sendCloseFrame( %s ): %04hu : \"%s\"\n",
            streamToString().c_str(), code, reason.c_str());
    return sendFrame(OPCODE_CLOSE, reinterpret_cast<const uint8_t*>(body.data()), body.size());
}

bool WebSocketStreamFilter::sendFrame(uint8_t opcode, const uint8_t* payload, uint64_t length)
{
    uint8_t header[10];
    size_t headerLength = 2;
    header[0] = static_cast<uint8_t>(0x80 | opcode);
    const uint8_t mask = isClient_ ? 0x80 : 0x00;
    if (length <= 124) {
        header[1] = static_cast<uint8_t>(mask | length);
    } else if (length <= 65535) {
        header[1] = static_cast<uint8_t>(mask | 126);
        header[2] = static_cast<uint8_t>(length >> 8);
        header[3] = static_cast<uint8_t>(length);
        headerLength = 4;
    } else {
        header[1] = static_cast<uint8_t>(mask | 127);
        std::memset(header + 2, 0, 4);
        for (int i = 0; i < 4; ++i)
            header[6 + i] = static_cast<uint8_t>(length >> (8 * (3 - i)));
        headerLength = 10;
    }
    MemoryIStream headerStream(header, static_cast<int32_t>(headerLength));
    if (!below().writeFrom(headerStream, true))
        return false;
    std::string body;
    if (isClient_) {
        uint8_t key[4];
        RAND_bytes(key, sizeof key);
        body.assign(reinterpret_cast<const char*>(key), 4);
        body.resize(4 + length);
        for (uint64_t i = 0; i < length; ++i)
            body[4 + i] = static_cast<char>(payload[i] ^ key[i % 4]);
    } else {
        body.assign(reinterpret_cast<const char*>(payload), static_cast<size_t>(length));
    }
    MemoryIStream bodyStream(body.data(), static_cast<int32_t>(body.size()));
    return below().writeFrom(bodyStream, false);
}

void WebSocketStreamFilter::flushPendingOutput()
{
    if (!handshakeDone_ || pendingOutput_.remainingLength() == 0)
        return;
    const int32_t n = pendingOutput_.remainingLength();
    const auto* bytes = static_cast<const uint8_t*>(pendingOutput_.retrieve(n));
    std::string copy(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
    pendingOutput_.reset();
    sendFrame(OPCODE_BINARY, reinterpret_cast<const uint8_t*>(copy.data()), copy.size());
}

bool WebSocketStreamFilter::writeFrom(BinaryIStream& data, bool shouldCork)
{
    if (closeState_ != 0)
        return false;
    const int32_t n = data.remainingLength();
    if (n > 0)
        pendingOutput_.addBlob(data.retrieve(n), n);
    if (shouldCork || !handshakeDone_)
        return true;
    const SmartPointer<NetworkStream> keepAlive(this);
    const int32_t pending = pendingOutput_.remainingLength();
    std::string copy(static_cast<const char*>(pendingOutput_.retrieve(pending)), static_cast<size_t>(pending));
    pendingOutput_.reset();
    return sendFrame(OPCODE_BINARY, reinterpret_cast<const uint8_t*>(copy.data()), copy.size());
}

} // namespace OV::Mercury
