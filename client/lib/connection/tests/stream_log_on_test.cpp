// Log-ons over TCP and over WebSocket frames, against servers written
// here: a listening socket that speaks the TCP framing (and, for
// WebSockets, the RFC 6455 handshake and frames) with its own parser and
// encoder.

#include <gtest/gtest.h>

#include <map>

#include "connection/login_handler.h"
#include "connection/server_connection.h"
#include "login_peer.h"
#include "network/tests/tcp_test_support.h"
#include "network/tests/websocket_test_support.h"
#include "session_test_support.h"

namespace OV::testing {
namespace {

constexpr uint32_t kLoginAppKey = 0x0A0B0C0D;
constexpr uint32_t kBaseAppKey = 0x01020304;
const std::string kPreamble("\x07\x00TCP\r\n\r\n", 9);

uint32_t readLE(const std::string& bytes, size_t at, size_t n)
{
    uint32_t value = 0;
    for (size_t i = 0; i < n; ++i)
        value |= uint32_t(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return value;
}

std::string le(uint32_t value, size_t n)
{
    std::string bytes;
    for (size_t i = 0; i < n; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return bytes;
}

// One bundle of the TCP framing: flags, the first request's offset when
// flagged, then messages whose request headers are a reply id and the next
// request's offset.
std::vector<RequestMessage> splitTcpBundle(const std::string& payload, const std::map<uint8_t, int>& fixedLengths)
{
    std::vector<RequestMessage> messages;
    size_t at = 1;
    std::optional<size_t> nextRequest;
    if (payload.at(0) == 1) {
        nextRequest = readLE(payload, 1, 4);
        at = 5;
    }
    while (at < payload.size()) {
        const size_t start = at;
        RequestMessage message;
        message.id = static_cast<uint8_t>(payload.at(at++));
        const auto fixed = fixedLengths.find(message.id);
        size_t length;
        if (fixed != fixedLengths.end()) {
            length = static_cast<size_t>(fixed->second);
        } else {
            length = readLE(payload, at, 2);
            at += 2;
        }
        if (nextRequest && *nextRequest == start) {
            message.replyId = static_cast<int32_t>(readLE(payload, at, 4));
            const uint32_t next = readLE(payload, at + 4, 4);
            nextRequest = next != 0xFFFFFFFF ? std::optional<size_t>(next) : std::nullopt;
            at += 8;
        }
        if (at + length > payload.size())
            throw std::runtime_error("message runs past the frame");
        message.body.assign(payload.begin() + static_cast<long>(at), payload.begin() + static_cast<long>(at + length));
        at += length;
        messages.push_back(std::move(message));
    }
    return messages;
}

class StreamServer {
public:
    StreamServer(bool webSocket, const char* expectedHost, const std::map<uint8_t, int>& fixedLengths)
        : webSocket_(webSocket), expectedHost_(expectedHost), fixedLengths_(fixedLengths)
    {
    }

    Mercury::Address address() const { return listener_.address(); }

    // The next bundle from the client, pumping it meanwhile.
    std::optional<std::vector<RequestMessage>> next(const std::function<void()>& pump)
    {
        for (int pass = 0; pass < 2000; ++pass) {
            if (auto bundle = takeBundle())
                return splitTcpBundle(*bundle, fixedLengths_);
            pump();
            if (connection_.get() < 0) {
                pollfd ready{listener_.fd(), POLLIN, 0};
                if (::poll(&ready, 1, 1) == 1)
                    connection_ = listener_.accept();
                continue;
            }
            const std::string more = Mercury::testing::readAvailable(connection_.get(), 1);
            if (!webSocket_ || handshakeDone_) {
                unwrap(more);
                continue;
            }
            raw_ += more;
            const size_t end = raw_.find("\r\n\r\n");
            if (end == std::string::npos)
                continue;
            const std::string request = raw_.substr(0, end + 4);
            EXPECT_EQ(request.rfind("GET / HTTP/1.1\r\n", 0), 0u);
            EXPECT_NE(request.find(std::string("Host: ") + expectedHost_ + "\r\n"), std::string::npos);
            Mercury::testing::sendAll(
                connection_.get(),
                Mercury::testing::switchingProtocols(Mercury::testing::acceptFor(Mercury::testing::keyOf(request))));
            handshakeDone_ = true;
            const std::string rest = raw_.substr(end + 4);
            raw_.clear();
            unwrap(rest);
        }
        return std::nullopt;
    }

    void reply(int32_t replyId, const Bytes& body)
    {
        std::string payload(1, '\0');
        payload += '\xFF';
        payload += le(static_cast<uint32_t>(body.size() + 4), 4);
        payload += le(static_cast<uint32_t>(replyId), 4);
        payload.append(body.begin(), body.end());
        std::string frame = le(static_cast<uint32_t>(payload.size()), 2) + payload;
        if (webSocket_)
            frame = Mercury::testing::encodeFrame(2, frame);
        Mercury::testing::sendAll(connection_.get(), frame);
    }

private:
    // Stream bytes from the socket, out of WebSocket frames when used.
    void unwrap(const std::string& bytes)
    {
        if (!webSocket_) {
            stream_ += bytes;
            return;
        }
        raw_ += bytes;
        Mercury::testing::Frame frame;
        while (Mercury::testing::decodeFrame(raw_, frame)) {
            EXPECT_TRUE(frame.masked);
            stream_ += frame.payload;
        }
    }

    std::optional<std::string> takeBundle()
    {
        if (!preambleSeen_) {
            if (stream_.size() < kPreamble.size())
                return std::nullopt;
            EXPECT_EQ(stream_.substr(0, kPreamble.size()), kPreamble);
            stream_.erase(0, kPreamble.size());
            preambleSeen_ = true;
        }
        if (stream_.size() < 2)
            return std::nullopt;
        const size_t length = readLE(stream_, 0, 2);
        if (stream_.size() < 2 + length)
            return std::nullopt;
        std::string payload = stream_.substr(2, length);
        stream_.erase(0, 2 + length);
        return payload;
    }

    bool webSocket_;
    const char* expectedHost_;
    const std::map<uint8_t, int>& fixedLengths_;
    Mercury::testing::LoopbackListener listener_;
    Mercury::testing::Fd connection_;
    bool handshakeDone_ = false;
    bool preambleSeen_ = false;
    std::string raw_;
    std::string stream_;
};

TEST(StreamLogOn, TcpAndWebSocketReachTheSession)
{
    for (const bool webSocket : {false, true}) {
        SCOPED_TRACE(webSocket ? "webSockets" : "rawTCP");
        SessionFixture session;
        const auto pump = [&] { session.connection.processInput(); };
        StreamServer loginApp(webSocket, "LoginApp", loginFixedLengths());
        StreamServer baseApp(webSocket, "BaseApp", baseAppFixedLengthsForRequests());

        const SmartPointer<LoginHandler> handler = session.connection.logOnBegin(
            "127.0.0.1:" + std::to_string(loginApp.address().hostPort()), "carol", "pw", "", webSocket ? 2 : 1);
        auto login = loginApp.next(pump);
        ASSERT_TRUE(login);
        ASSERT_EQ(login->size(), 1u);
        ASSERT_TRUE((*login)[0].replyId);
        EXPECT_EQ(Bytes((*login)[0].body.begin(), (*login)[0].body.begin() + 5),
                  Mercury::testing::bytesOf({4, 0, 1, 0x11, 0}));
        loginApp.reply(*(*login)[0].replyId, successBody(baseApp.address(), kLoginAppKey));

        auto baseLogin = baseApp.next(pump);
        ASSERT_TRUE(baseLogin);
        ASSERT_EQ(baseLogin->size(), 1u);
        EXPECT_EQ(Bytes((*baseLogin)[0].body.begin(), (*baseLogin)[0].body.begin() + 4), le32(kLoginAppKey));
        baseApp.reply(*(*baseLogin)[0].replyId, le32(kBaseAppKey));

        for (int pass = 0; pass < 2000 && !handler->isDone(); ++pass)
            pump();
        ASSERT_TRUE(handler->isDone());
        ASSERT_EQ(session.connection.logOnComplete(handler, &session.handler), LogOnStatus::LOGGED_ON);
        EXPECT_EQ(session.connection.channel()->channelType(),
                  webSocket ? Mercury::Channel::WEBSOCKET : Mercury::Channel::TCP);

        // Every bundle opens with the session key; enableEntities follows.
        session.connection.enableEntities();
        bool enabled = false;
        for (int bundle = 0; bundle < 3 && !enabled; ++bundle) {
            auto messages = baseApp.next(pump);
            ASSERT_TRUE(messages);
            ASSERT_FALSE(messages->empty());
            EXPECT_EQ((*messages)[0].id, 1);
            EXPECT_EQ((*messages)[0].body, le32(kBaseAppKey));
            enabled = messages->back().id == 9;
        }
        EXPECT_TRUE(enabled);
        session.connection.disconnect();
    }
}

} // namespace
} // namespace OV::testing
