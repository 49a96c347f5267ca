#include "network/websocket_stream_filter.h"

#include <gtest/gtest.h>

#include <string>

#include "cstdmf/memory_istream.h"
#include "network/event_dispatcher.h"
#include "network/http_message.h"
#include "test_support.h"
#include "websocket_test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

bool write(NetworkStream& stream, const std::string& bytes, bool cork = false)
{
    MemoryIStream data(bytes.data(), static_cast<int32_t>(bytes.size()));
    return stream.writeFrom(data, cork);
}

class ClientFilterTest : public ::testing::Test {
protected:
    ClientFilterTest()
        : below_(new FakeStream), filter_(new WebSocketStreamFilter(below_, dispatcher_, "login.example:20013", ""))
    {
    }

    // Answers the handshake; extra follows the answer in the same read.
    void accept(const std::string& extra = "")
    {
        below_->input = switchingProtocols(acceptFor(keyOf(below_->written))) + extra;
        below_->written.clear();
        lastRead_ = filter_->readInto(out_);
        ASSERT_TRUE(filter_->isHandshakeDone());
    }
    int deliver(const std::string& bytes)
    {
        below_->input = bytes;
        return filter_->readInto(out_);
    }
    std::string delivered() { return std::string(reinterpret_cast<const char*>(out_.data()), out_.size()); }
    Frame sentFrame()
    {
        Frame frame;
        EXPECT_TRUE(decodeFrame(below_->written, frame));
        return frame;
    }

    ScopedFakeClock clock_;
    EventDispatcher dispatcher_;
    SmartPointer<FakeStream> below_;
    SmartPointer<WebSocketStreamFilter> filter_;
    MemoryOStream out_;
    int lastRead_ = 0;
};

TEST_F(ClientFilterTest, HandshakeRequestIsExact)
{
    const std::string key = keyOf(below_->written);
    EXPECT_EQ(key.size(), 24u);
    EXPECT_EQ(below_->written,
              "GET / HTTP/1.1\r\nHost: login.example:20013\r\nConnection: Upgrade\r\nUpgrade: "
              "websocket\r\nSec-WebSocket-Key: " +
                  key + "\r\nSec-WebSocket-Version: 13\r\n\r\n");
    SmartPointer<FakeStream> other(new FakeStream);
    SmartPointer<WebSocketStreamFilter> withOrigin(new WebSocketStreamFilter(other, dispatcher_, "h", "http://o"));
    EXPECT_NE(other->written.find("Sec-WebSocket-Version: 13\r\nOrigin: http://o\r\n\r\n"), std::string::npos);
    EXPECT_EQ(filter_->channelType(), 3);
    EXPECT_EQ(filter_->streamToString(), "ws-server+fake");
}

TEST_F(ClientFilterTest, WritesBeforeTheAnswerLeaveAsOneMaskedBinaryFrame)
{
    EXPECT_TRUE(write(*filter_, "login"));
    EXPECT_TRUE(write(*filter_, "-request"));
    EXPECT_TRUE(filter_->hasUnsentData());
    // An answer split over reads is taken only once complete.
    const std::string answer = switchingProtocols(acceptFor(keyOf(below_->written)));
    below_->written.clear();
    EXPECT_EQ(deliver(answer.substr(0, 20)), 0);
    EXPECT_TRUE(below_->written.empty());
    EXPECT_EQ(deliver(answer.substr(20)), 0);
    const Frame frame = sentFrame();
    EXPECT_EQ(frame.opcode, 2);
    EXPECT_TRUE(frame.masked);
    EXPECT_EQ(frame.payload, "login-request");
    EXPECT_TRUE(below_->written.empty());
}

TEST_F(ClientFilterTest, FramesThatFollowTheAnswerInTheSameReadAreKept)
{
    accept(encodeFrame(2, "first") + encodeFrame(2, "second"));
    EXPECT_EQ(lastRead_, 11);
    EXPECT_EQ(delivered(), "firstsecond");
}

TEST_F(ClientFilterTest, PayloadLengthsChooseTheirForm)
{
    accept();
    for (const auto& [length, form] :
         {std::pair{124, 7}, std::pair{125, 16}, std::pair{65535, 16}, std::pair{65536, 64}}) {
        SCOPED_TRACE(length);
        const std::string payload(static_cast<size_t>(length), 'p');
        EXPECT_TRUE(write(*filter_, payload));
        const Frame frame = sentFrame();
        EXPECT_EQ(frame.lengthForm, form);
        EXPECT_EQ(frame.payload, payload);
    }
    // Corked writes join the next uncorked one.
    EXPECT_TRUE(write(*filter_, "a", true));
    EXPECT_TRUE(below_->written.empty());
    EXPECT_TRUE(write(*filter_, "b"));
    EXPECT_EQ(sentFrame().payload, "ab");
}

TEST_F(ClientFilterTest, FragmentsAreDeliveredOnceConcatenated)
{
    accept();
    EXPECT_EQ(deliver(encodeFrame(2, "one", false, true)), 0);
    EXPECT_EQ(deliver(encodeFrame(0, "two", false)), 0);
    EXPECT_EQ(deliver(encodeFrame(0, "three", true, true)), 11);
    EXPECT_EQ(delivered(), "onetwothree");
}

TEST_F(ClientFilterTest, HeadersSplitAnywhereAreCompletedByTheNextRead)
{
    accept();
    const std::string big(70000, 'x');
    const std::string frame = encodeFrame(2, big);
    EXPECT_EQ(deliver(frame.substr(0, 2)), 0);
    EXPECT_EQ(deliver(frame.substr(2, 3)), 0);
    EXPECT_EQ(deliver(frame.substr(5, 1000)), 0);
    EXPECT_EQ(deliver(frame.substr(1005)), 70000);
    const std::string small = encodeFrame(2, std::string(125, 's'));
    EXPECT_EQ(deliver(small.substr(0, 1)), 0);
    EXPECT_EQ(deliver(small.substr(1)), 125);
}

TEST_F(ClientFilterTest, PingIsAnsweredWithItsPayloadAndPongIgnored)
{
    accept();
    EXPECT_EQ(deliver(encodeFrame(9, "are you there")), 0);
    const Frame pong = sentFrame();
    EXPECT_EQ(pong.opcode, 10);
    EXPECT_EQ(pong.payload, "are you there");
    EXPECT_EQ(deliver(encodeFrame(10, "late")), 0);
    EXPECT_TRUE(below_->written.empty());
}

TEST_F(ClientFilterTest, ProtocolErrorsCloseWith1002)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"text", encodeFrame(1, "hi"), "Text frames not accepted\n"},
        {"continuation first", encodeFrame(0, "x"), "Got continuation opcode on first fragment"},
        {"ping inside a message", encodeFrame(2, "a", false) + encodeFrame(9, "p"),
         "Non-zero opcode on continuation frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        below_ = new FakeStream;
        filter_ = new WebSocketStreamFilter(below_, dispatcher_, "h", "");
        accept();
        EXPECT_EQ(deliver(c.bytes), -1);
        const Frame close = sentFrame();
        EXPECT_EQ(close.opcode, 8);
        EXPECT_EQ(close.payload, std::string("\x03\xEA", 2) + c.reason);
        EXPECT_EQ(below_->shutDowns, 1);
        EXPECT_FALSE(filter_->isConnected());
        EXPECT_FALSE(write(*filter_, "refused"));
    }
    EXPECT_EQ(cases[0].reason.size(), 25u);
}

TEST_F(ClientFilterTest, PeerCloseIsEchoedAndEmptyCloseAnsweredWithZero)
{
    accept();
    ScopedCapture capture;
    EXPECT_EQ(deliver(encodeFrame(8, std::string("\x03\xE8", 2) + "bye")), 0);
    EXPECT_EQ(sentFrame().payload, std::string("\x03\xE8", 2) + "bye");
    EXPECT_EQ(below_->shutDowns, 1);
    EXPECT_EQ(capture.matching("Got CLOSE: 1000 : \"bye\"").size(), 1u);

    below_ = new FakeStream;
    filter_ = new WebSocketStreamFilter(below_, dispatcher_, "h", "");
    accept();
    EXPECT_EQ(deliver(encodeFrame(8, "")), 0);
    EXPECT_EQ(sentFrame().payload, std::string("\x00\x00", 2));
    EXPECT_EQ(below_->shutDowns, 1);
}

TEST_F(ClientFilterTest, OurCloseWaitsASecondForThePeers)
{
    EXPECT_TRUE(filter_->prepareShutDown()); // no handshake yet: the stream below answers
    accept();
    EXPECT_FALSE(filter_->prepareShutDown());
    EXPECT_EQ(sentFrame().payload, std::string("\x03\xE8", 2) + "Normal closure");
    EXPECT_FALSE(filter_->prepareShutDown());
    EXPECT_TRUE(below_->written.empty());
    EXPECT_EQ(deliver(encodeFrame(8, std::string("\x03\xE8", 2))), 0);
    EXPECT_TRUE(below_->written.empty());
    EXPECT_EQ(below_->shutDowns, 1);
    EXPECT_TRUE(filter_->prepareShutDown());

    below_ = new FakeStream;
    filter_ = new WebSocketStreamFilter(below_, dispatcher_, "h", "");
    accept();
    EXPECT_FALSE(filter_->prepareShutDown());
    ScopedCapture capture;
    clock_.advanceMs(999);
    dispatcher_.runOnce();
    EXPECT_EQ(below_->shutDowns, 0);
    clock_.advanceMs(2);
    dispatcher_.runOnce();
    EXPECT_EQ(below_->shutDowns, 1);
    EXPECT_EQ(capture.matching("WebSocketStreamFilter::onCloseFrameReceiveTimeout( ws-server+fake )").size(), 1u);
}

TEST_F(ClientFilterTest, OversizedFramesAndMessagesAreRefusedBeforeBuffering)
{
    filter_->maxMessageSize(1000);
    accept();
    // A 64-bit length far beyond the limit, of which only the header came.
    std::string header("\x82\x7F\x00\x00\x00\x01\x00\x00\x00\x00", 10);
    EXPECT_EQ(deliver(header), -1);
    EXPECT_EQ(sentFrame().payload, std::string("\x03\xF1", 2) + "Message too big");

    below_ = new FakeStream;
    filter_ = new WebSocketStreamFilter(below_, dispatcher_, "h", "");
    filter_->maxMessageSize(1000);
    accept();
    EXPECT_EQ(deliver(encodeFrame(2, std::string(600, 'a'), false)), 0);
    EXPECT_EQ(deliver(encodeFrame(0, std::string(600, 'b'))), -1);
    EXPECT_EQ(below_->shutDowns, 1);
}

TEST_F(ClientFilterTest, BadAnswersFailTheHandshake)
{
    const std::string good = switchingProtocols(acceptFor(keyOf(below_->written)));
    struct Case {
        const char* name;
        std::string from;
        std::string to;
        const char* log;
    };
    const Case cases[] = {
        {"version 1.0", "HTTP/1.1", "HTTP/1.0", "Bad HTTP version: 1.0"},
        {"status", "101", "200", "Invalid status code: \"200\""},
        {"upgrade", "Upgrade: WebSocket", "Upgrade: h2c", "Invalid Upgrade header: \"h2c\""},
        {"connection list", "Connection: Upgrade", "Connection: Upgrade, keep-alive",
         "Invalid Connection header: \"Upgrade, keep-alive\""},
        {"accept", "Sec-WebSocket-Accept: ", "Sec-WebSocket-Accept: x", "Invalid Sec-WebSocket-Accept header"},
        {"garbage", "HTTP/1.1 101", "HTTP/1.1 1O1", "Could not parse handshake response from ws-server+fake"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        below_ = new FakeStream;
        filter_ = new WebSocketStreamFilter(below_, dispatcher_, "h", "");
        std::string answer = switchingProtocols(acceptFor(keyOf(below_->written)));
        answer.replace(answer.find(c.from), c.from.size(), c.to);
        ScopedCapture capture;
        EXPECT_EQ(deliver(answer), -1);
        EXPECT_EQ(capture.matching(c.log).size(), 1u);
        EXPECT_EQ(capture.matching("WebSocketStreamFilter::readInto( ws-server+fake ): Failed handshake").size(), 1u);
        EXPECT_EQ(below_->shutDowns, 1);
        EXPECT_FALSE(filter_->isHandshakeDone());
    }
    // Version 2.0 passes the version check.
    below_ = new FakeStream;
    filter_ = new WebSocketStreamFilter(below_, dispatcher_, "h", "");
    std::string answer = switchingProtocols(acceptFor(keyOf(below_->written)));
    answer.replace(0, 8, "HTTP/2.0");
    EXPECT_EQ(deliver(answer), 0);
    EXPECT_TRUE(filter_->isHandshakeDone());
}

class ServerFilterTest : public ::testing::Test {
protected:
    ServerFilterTest() : below_(new FakeStream), filter_(new WebSocketStreamFilter(below_, dispatcher_, nullptr)) {}

    static std::string request(const std::string& extra = "", const std::string& method = "GET")
    {
        return method +
               " /chat HTTP/1.1\r\nHost: server.example\r\nUpgrade: websocket\r\nConnection: keep-alive, "
               "Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
               extra + "\r\n";
    }
    int deliver(const std::string& bytes)
    {
        below_->input = bytes;
        return filter_->readInto(out_);
    }

    ScopedFakeClock clock_;
    EventDispatcher dispatcher_;
    SmartPointer<FakeStream> below_;
    SmartPointer<WebSocketStreamFilter> filter_;
    MemoryOStream out_;
};

TEST_F(ServerFilterTest, AcceptsAClientAndAnswersWithTheDigest)
{
    ScopedCapture capture;
    EXPECT_EQ(deliver(request("Sec-WebSocket-Protocol: b,,a\r\n")), 0);
    EXPECT_TRUE(filter_->isHandshakeDone());
    EXPECT_EQ(below_->written,
              "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
              "Upgrade\r\nSec-WebSocket-Protocol: a,b\r\nSec-WebSocket-Accept: "
              "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n");
    EXPECT_EQ(capture
                  .matching("Handshake received successfully ws://server.example//chat [origin: none, subprotocols: "
                            "a,b (discarded: (none))]")
                  .size(),
              1u);
    EXPECT_EQ(filter_->streamToString(), "ws-client+fake");
    // Server frames carry no mask.
    below_->written.clear();
    EXPECT_TRUE(write(*filter_, "x"));
    Frame frame;
    ASSERT_TRUE(decodeFrame(below_->written, frame));
    EXPECT_FALSE(frame.masked);
}

TEST_F(ServerFilterTest, HandshakeSizeLimitIs4096Bytes)
{
    for (const int size : {4096, 4097}) {
        SCOPED_TRACE(size);
        below_ = new FakeStream;
        filter_ = new WebSocketStreamFilter(below_, dispatcher_, nullptr);
        std::string text = request("X-Pad: \r\n");
        const size_t pad = static_cast<size_t>(size) - text.size();
        text.insert(text.find("X-Pad: ") + 7, std::string(pad, 'p'));
        ASSERT_EQ(text.size(), static_cast<size_t>(size));
        ScopedCapture capture;
        EXPECT_EQ(deliver(text), size == 4096 ? 0 : -1);
        EXPECT_EQ(filter_->isHandshakeDone(), size == 4096);
        EXPECT_EQ(capture.matching("exceeds limit of 4096 bytes").size(), size == 4096 ? 0u : 1u);
    }
}

TEST_F(ServerFilterTest, BadRequestsGet400)
{
    struct Case {
        const char* name;
        std::string text;
        const char* log;
    };
    const Case cases[] = {
        {"lowercase get", request("", "get"), "Invalid request method: \"get\""},
        {"short key", request().replace(request().find("dGhl"), 24, "AAAAAAAAAAAAAAAAAAAA"),
         "Sec-WebSocket-Key has invalid size: 15 bytes"},
        {"not base64", request().replace(request().find("dGhl"), 4, "d*hl"), "not valid Base-64"},
        {"version", request().replace(request().find("Version: 13"), 11, "Version: 8"),
         "Header Sec-WebSocket-Version value invalid: \"8\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        below_ = new FakeStream;
        filter_ = new WebSocketStreamFilter(below_, dispatcher_, nullptr);
        ScopedCapture capture;
        EXPECT_EQ(deliver(c.text), -1);
        EXPECT_EQ(below_->written, "HTTP/1.1 400 Bad Request\r\nSec-WebSocket-Version: 13\r\n\r\n");
        EXPECT_EQ(capture.matching(c.log).size(), 1u);
    }
}

TEST_F(ServerFilterTest, HeaderValuesLoseTrailingBlanks)
{
    EXPECT_EQ(deliver(request().replace(request().find("Version: 13"), 11, "Version: 13  \t")), 0);
    EXPECT_TRUE(filter_->isHandshakeDone());
}

class NarrowingAcceptor : public WebSocketHandshakeAcceptor {
public:
    bool acceptHandshake(WebSocketStreamFilter&, const HTTPRequest&, std::set<std::string>& protocols) override
    {
        protocols.erase("b");
        return accept;
    }
    bool accept = true;
};

TEST_F(ServerFilterTest, AcceptorNarrowsOrRefuses)
{
    NarrowingAcceptor acceptor;
    filter_ = new WebSocketStreamFilter(below_, dispatcher_, &acceptor);
    ScopedCapture capture;
    EXPECT_EQ(deliver(request("Sec-WebSocket-Protocol: c,b,a\r\nOrigin: http://o\r\n")), 0);
    EXPECT_NE(below_->written.find("Sec-WebSocket-Protocol: a,c\r\n"), std::string::npos);
    EXPECT_EQ(capture.matching("[origin: http://o, subprotocols: a,c (discarded: b)]").size(), 1u);

    acceptor.accept = false;
    below_ = new FakeStream;
    filter_ = new WebSocketStreamFilter(below_, dispatcher_, &acceptor);
    EXPECT_EQ(deliver(request()), -1);
    EXPECT_TRUE(below_->written.empty());
}

TEST(WebSocketTokens, SplitSkipsEmptyRunsAndJoinUsesSetOrder)
{
    EXPECT_EQ(WebSocketStreamFilter::splitTokens("b,,a", ","), (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(WebSocketStreamFilter::splitTokens("a, b", ","), (std::set<std::string>{"a", " b"}));
    EXPECT_TRUE(WebSocketStreamFilter::splitTokens("", ",").empty());
    EXPECT_EQ(WebSocketStreamFilter::joinTokens({"b", "a"}), "a,b");
    EXPECT_EQ(WebSocketStreamFilter::joinTokens({}), "");
    EXPECT_STREQ(WebSocketStreamFilter::closeCodeName(1009), "Message too big");
    EXPECT_STREQ(WebSocketStreamFilter::opcodeName(3), "<Unknown OPCODE>");
}

} // namespace
} // namespace OV::Mercury
