#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "cstdmf/memory_ostream.h"
#include "cstdmf/timer_handle.h"
#include "network/stream_filter.h"

namespace OV::Mercury {

class EventDispatcher;
class HTTPRequest;
class WebSocketStreamFilter;

// Decides, in the server role, whether a client's opening handshake is
// accepted, and may narrow the sub-protocols it asked for.
class WebSocketHandshakeAcceptor {
public:
    virtual ~WebSocketHandshakeAcceptor() = default;
    virtual bool acceptHandshake(WebSocketStreamFilter& filter, const HTTPRequest& request,
                                 std::set<std::string>& protocols) = 0;
};

// Carries a TCP channel's byte stream in binary WebSocket frames (RFC 6455).
// The client role sends its opening handshake at once and holds writes until
// the server's answer is accepted; the server role answers a client's
// handshake. WEBSOCKET.md lists where the filter departs from the RFC.
class WebSocketStreamFilter final : public StreamFilter {
public:
    // Frames and messages longer than this end the connection with 1009.
    static constexpr uint64_t kDefaultMaxMessageSize = 16 * 1024 * 1024;
    static constexpr int32_t kMaxServerHandshakeSize = 4096;
    static constexpr int32_t kMaxClientHandshakeSize = 16384;

    // Client role: sends the handshake request for host (and origin, when
    // not empty) through below.
    WebSocketStreamFilter(SmartPointer<NetworkStream> below, EventDispatcher& dispatcher, const std::string& host,
                          const std::string& origin);
    // Server role: waits for a client's request; acceptor may be null.
    WebSocketStreamFilter(SmartPointer<NetworkStream> below, EventDispatcher& dispatcher,
                          WebSocketHandshakeAcceptor* acceptor);
    ~WebSocketStreamFilter() override;

    bool writeFrom(BinaryIStream& data, bool shouldCork) override;
    int readInto(MemoryOStream& buffer) override;
    std::string streamToString() const override;
    void shutDown() override;
    bool hasUnsentData() const override;
    bool onInactivityTimeout() override;
    bool prepareShutDown() override;
    bool isConnected() const override;
    int channelType() const override { return 3; }

    bool isHandshakeDone() const { return handshakeDone_; }
    int closeState() const { return closeState_; }
    void maxMessageSize(uint64_t bytes) { maxMessageSize_ = bytes; }

    static const char* opcodeName(int opcode);
    static const char* closeCodeName(int code);
    // The set of non-empty runs of text between separator characters.
    static std::set<std::string> splitTokens(const std::string& text, const char* separators);
    static std::string joinTokens(const std::set<std::string>& tokens);

    // Runs when our close frame has had no answer for a second.
    void onCloseFrameReceiveTimeout();

private:
    void sendHandshakeRequest(const std::string& host, const std::string& origin);
    bool receiveHandshake();
    bool processHandshakeFromServer(const std::string& head);
    bool processHandshakeFromClient(const std::string& head);
    bool doesClientHandshakePassBasicChecks(const HTTPRequest& request);
    bool processDigestChallenge(const HTTPRequest& request, std::string& accept);
    bool sendHandshakeResponse(const std::string& extraFields);
    bool sendHandshakeError(const std::string& status, const std::string& reason);
    bool writeRaw(const std::string& text);
    // Length of the frame at the front once its header is in; 0 until then.
    uint64_t calculateFrameSize() const;
    int processFrameFragment(MemoryOStream& out);
    int processFrame(MemoryOStream& out);
    void processCloseFrame();
    bool sendCloseFrame(uint16_t code, const std::string& reason);
    bool sendFrame(uint8_t opcode, const uint8_t* payload, uint64_t length);
    void flushPendingOutput();
    // Closes with 1009 when length would pass the message limit.
    bool refuseOversized(uint64_t length);

    EventDispatcher& dispatcher_;
    bool handshakeDone_ = false;
    std::string expectedAccept_;
    WebSocketHandshakeAcceptor* acceptor_ = nullptr;
    bool isClient_;
    MemoryOStream incoming_{64};
    std::string receiveBuffer_;
    int lengthFieldSize_ = 0;
    uint64_t frameSize_ = 0;
    uint8_t messageOpcode_ = 0;
    std::string messageBuffer_;
    MemoryOStream pendingOutput_{64};
    int closeState_ = 0;
    TimerHandle closeWaiter_;
    uint64_t maxMessageSize_ = kDefaultMaxMessageSize;
};

} // namespace OV::Mercury
