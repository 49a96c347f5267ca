// Built as C++17 with the hub (see CMakeLists.txt): the test servers are
// websocketpp servers on loopback, plain and TLS.
#include "network/websocket_hub.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <websocketpp/config/asio.hpp>
#include <websocketpp/config/asio_no_tls.hpp>
#include <websocketpp/server.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "certificate_support.h"
#include "tcp_test_support.h"

namespace OV::websocket {
namespace {

using namespace std::chrono_literals;

// A self-signed certificate for 127.0.0.1 and its key, in PEM.
struct Certificate {
    std::string certificate;
    std::string key;
};

Certificate makeCertificate()
{
    const testing::Identity identity = testing::makeIdentity("hub test", true);
    return {identity.certificatePem(), identity.keyPem()};
}

// An echo server on 127.0.0.1 that names itself in its Server header and
// records the close codes it receives.
template <class Config>
class EchoServer {
public:
    using Server = websocketpp::server<Config>;

    explicit EchoServer(const Certificate* certificate = nullptr)
    {
        server_.clear_access_channels(websocketpp::log::alevel::all);
        server_.clear_error_channels(websocketpp::log::elevel::all);
        server_.init_asio();
        server_.set_reuse_addr(true);
        server_.set_user_agent("EchoTest/1");
        server_.set_message_handler([this](websocketpp::connection_hdl handle, typename Server::message_ptr message) {
            server_.send(handle, message->get_payload(), message->get_opcode());
        });
        server_.set_close_handler([this](websocketpp::connection_hdl handle) {
            const auto connection = server_.get_con_from_hdl(handle);
            std::lock_guard<std::mutex> lock(mutex_);
            closes_.emplace_back(connection->get_remote_close_code(), connection->get_remote_close_reason());
        });
        if constexpr (std::is_same_v<Config, websocketpp::config::asio_tls>) {
            server_.set_tls_init_handler([certificate](websocketpp::connection_hdl) {
                auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::sslv23);
                context->use_certificate_chain(
                    asio::buffer(certificate->certificate.data(), certificate->certificate.size()));
                context->use_private_key(asio::buffer(certificate->key.data(), certificate->key.size()),
                                         asio::ssl::context::pem);
                return context;
            });
        }
        server_.listen(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        std::error_code error;
        port_ = server_.get_local_endpoint(error).port();
        server_.start_accept();
        thread_ = std::thread([this] { server_.run(); });
    }
    ~EchoServer()
    {
        server_.stop();
        thread_.join();
    }

    uint16_t port() const { return port_; }
    std::vector<std::pair<int, std::string>> closes()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return closes_;
    }

private:
    Server server_;
    uint16_t port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::pair<int, std::string>> closes_;
};

class RecordingListener final : public IWebSocketListener {
public:
    void onOpened(const std::string& server) override { add("opened " + server); }
    void onFailed(const std::string& server, const int& code, const std::string& text) override
    {
        add("failed " + server + " " + std::to_string(code) + " " + text);
    }
    void onClosed(const std::string& server, const int& code, const std::string& reason) override
    {
        add("closed " + server + " " + std::to_string(code) + " " + reason);
    }
    void onMessage(const std::string& server, const int& opcode, const std::string& payload) override
    {
        add("message " + server + " " + std::to_string(opcode) + " " + payload);
    }

    // Waits up to five seconds for the nth event.
    std::string event(size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, 5s, [&] { return events_.size() > n; });
        return events_.size() > n ? events_[n] : std::string("(none)");
    }
    bool allOnThread(std::thread::id main)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& id : threads_)
            if (id == main)
                return false;
        return !threads_.empty();
    }

private:
    void add(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(text);
        threads_.push_back(std::this_thread::get_id());
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
    std::vector<std::thread::id> threads_;
};

class HubTest : public ::testing::Test {
protected:
    HubTest()
    {
        WebSocketHub::init(
            [this](Level level, const std::string& text) {
                std::lock_guard<std::mutex> lock(mutex_);
                logs_.push_back(std::to_string(static_cast<int>(level)) + ":" + text);
            },
            nullptr);
    }
    ~HubTest() override
    {
        if (initialised_)
            WebSocketHub::finalize();
    }
    size_t logged(const std::string& fragment)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t n = 0;
        for (const auto& line : logs_)
            n += line.find(fragment) != std::string::npos;
        return n;
    }
    void finalize()
    {
        WebSocketHub::finalize();
        initialised_ = false;
    }

    std::mutex mutex_;
    std::vector<std::string> logs_;
    bool initialised_ = true;
};

TEST_F(HubTest, InvalidUrlsGiveNullWithALogLine)
{
    auto listener = std::make_shared<RecordingListener>();
    for (const char* url : {"", "not a url", "http://127.0.0.1/"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(WebSocketHub::instance().connect(url, "", listener), nullptr);
        EXPECT_EQ(logged(std::string("2:Websocket url is invalid:") + url), 1u);
    }
}

TEST_F(HubTest, PlainConnectionCarriesMessagesOnTheIoThread)
{
    EchoServer<websocketpp::config::asio> server;
    auto listener = std::make_shared<RecordingListener>();
    const std::string url = "ws://127.0.0.1:" + std::to_string(server.port()) + "/game?x=1";
    auto connection = WebSocketHub::instance().connect(url, "session=abc", listener);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->url(), url);
    connection->send(1, "too early"); // still connecting: dropped
    EXPECT_EQ(listener->event(0), "opened EchoTest/1");
    EXPECT_EQ(connection->status(), IWebSocketConnection::OPEN);
    connection->send(1, "hello");
    connection->send(2, std::string("\x00\x01", 2));
    EXPECT_EQ(listener->event(1), "message EchoTest/1 1 hello");
    EXPECT_EQ(listener->event(2), "message EchoTest/1 2 " + std::string("\x00\x01", 2));
    connection->close(4000, "done");
    connection->close(); // already closing: nothing
    EXPECT_EQ(listener->event(3), "closed EchoTest/1 4000 done");
    EXPECT_EQ(connection->status(), IWebSocketConnection::CLOSED);
    EXPECT_TRUE(listener->allOnThread(std::this_thread::get_id()));
}

TEST_F(HubTest, RefusedConnectionFails)
{
    auto listener = std::make_shared<RecordingListener>();
    const auto refused = Mercury::testing::refusingAddress();
    auto connection =
        WebSocketHub::instance().connect("ws://127.0.0.1:" + std::to_string(refused.hostPort()) + "/", "", listener);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(listener->event(0).rfind("failed  ", 0), 0u);
    EXPECT_EQ(connection->status(), IWebSocketConnection::FAILED);
    EXPECT_EQ(logged("1:Connection failed. code:"), 1u);
}

TEST_F(HubTest, TlsNeedsATrustedCertificate)
{
    const Certificate certificate = makeCertificate();
    EchoServer<websocketpp::config::asio_tls> server(&certificate);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("hub_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string empty = (folder / "none.pem").string();
    const std::string trusted = (folder / "ca.pem").string();
    std::ofstream(empty) << "";
    std::ofstream(trusted) << certificate.certificate;
    const char* previous = ::getenv("SSL_CERT_FILE");
    const std::string saved = previous != nullptr ? previous : "";
    const std::string url = "wss://127.0.0.1:" + std::to_string(server.port()) + "/";

    ::setenv("SSL_CERT_FILE", empty.c_str(), 1);
    auto refusedListener = std::make_shared<RecordingListener>();
    auto refused = WebSocketHub::instance().connect(url, "", refusedListener);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refusedListener->event(0).rfind("failed", 0), 0u);
    EXPECT_EQ(refused->status(), IWebSocketConnection::FAILED);

    ::setenv("SSL_CERT_FILE", trusted.c_str(), 1);
    auto listener = std::make_shared<RecordingListener>();
    auto connection = WebSocketHub::instance().connect(url, "", listener);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(listener->event(0), "opened EchoTest/1");
    connection->send(1, "secure");
    EXPECT_EQ(listener->event(1), "message EchoTest/1 1 secure");

    if (previous != nullptr)
        ::setenv("SSL_CERT_FILE", saved.c_str(), 1);
    else
        ::unsetenv("SSL_CERT_FILE");
    finalize();
    std::filesystem::remove_all(folder);
}

TEST_F(HubTest, FinalizeClosesOpenConnectionsGoingAway)
{
    EchoServer<websocketpp::config::asio> server;
    auto listener = std::make_shared<RecordingListener>();
    auto connection =
        WebSocketHub::instance().connect("ws://127.0.0.1:" + std::to_string(server.port()) + "/", "", listener);
    ASSERT_EQ(listener->event(0), "opened EchoTest/1");
    finalize();
    // The hub thread may run the queued close itself before it stops; only
    // what it leaves behind is forced, with the warning.
    EXPECT_LE(logged("1:some requests left in a queue. Forcing evaluation"), 1u);
    EXPECT_THAT(connection->status(), ::testing::AnyOf(IWebSocketConnection::CLOSING, IWebSocketConnection::CLOSED));
    for (int i = 0; i < 500 && server.closes().empty(); ++i)
        std::this_thread::sleep_for(10ms);
    // The server ends the connection when its close handshake times out or
    // the socket goes; what it read first is the code and reason.
    const auto closes = server.closes();
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].first, 1001);
    EXPECT_EQ(closes[0].second, "Going Away");
}

TEST_F(HubTest, MisuseOfTheSingletonThrows)
{
    EXPECT_THROW(WebSocketHub::init(nullptr, nullptr), std::runtime_error);
    finalize();
    EXPECT_THROW(WebSocketHub::finalize(), std::runtime_error);
    EXPECT_THROW(WebSocketHub::instance(), std::runtime_error);
    EXPECT_THROW(WebSocketHub::logger(), std::runtime_error);
}

} // namespace
} // namespace OV::websocket
