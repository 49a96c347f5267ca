// Built as C++17: the websocketpp headers do not compile as C++20 (see
// CMakeLists.txt). No websocketpp type leaves this file.
#include "network/websocket_hub.h"

#include <asio/ssl/host_name_verification.hpp>
#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_client.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace OV::websocket {

namespace {

using PlainClient = websocketpp::client<websocketpp::config::asio_client>;
using TlsClient = websocketpp::client<websocketpp::config::asio_tls_client>;
using SslContext = std::shared_ptr<asio::ssl::context>;

WebSocketHub* theHub = nullptr;

// The TLS set-up of a connection runs inside get_connection, before the
// connection knows its URL; connect names the host here for it.
thread_local std::string hostBeingConnected;

std::string errorText(const WebSocketHub& hub, const std::error_code& error)
{
    return hub.convert(error.message());
}

} // namespace

class WebSocketHubImpl {
public:
    explicit WebSocketHubImpl(WebSocketHub& hub);
    ~WebSocketHubImpl();

    std::shared_ptr<IWebSocketConnection> connect(const std::string& url, const std::string& cookie,
                                                  const std::shared_ptr<IWebSocketListener>& listener);
    void queue(std::function<void()> request)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        requests_.push_back(std::move(request));
    }
    void forget(const IWebSocketConnection* connection)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        live_.remove_if([connection](const auto& held) { return held.get() == connection; });
    }
    void stop();

    WebSocketHub& hub;
    PlainClient plain;
    TlsClient tls;

private:
    template <class Client>
    std::shared_ptr<IWebSocketConnection> doConnection(Client& client, const websocketpp::uri_ptr& uri,
                                                       const std::string& cookie,
                                                       const std::shared_ptr<IWebSocketListener>& listener,
                                                       std::error_code& error);
    void run();
    void runRequests();

    std::atomic<bool> running_{false};
    std::thread thread_;
    std::recursive_mutex mutex_;
    std::list<std::shared_ptr<IWebSocketConnection>> live_;
    std::deque<std::function<void()>> requests_;
};

namespace {

template <class Client>
class WebSocketConnection final : public IWebSocketConnection,
                                  public std::enable_shared_from_this<WebSocketConnection<Client>> {
public:
    WebSocketConnection(WebSocketHubImpl& impl, Client& client, websocketpp::connection_hdl handle,
                        websocketpp::uri_ptr uri, std::weak_ptr<IWebSocketListener> listener)
        : impl_(impl), client_(client), handle_(std::move(handle)), uri_(std::move(uri)), listener_(std::move(listener))
    {
    }

    int status() const override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return state_;
    }

    std::string url() const override
    {
        std::string text = uri_->get_scheme() + "://" + uri_->get_host();
        const uint16_t defaultPort = uri_->get_secure() ? 443 : 80;
        if (uri_->get_port() != defaultPort)
            text += ":" + std::to_string(uri_->get_port());
        return text + uri_->get_resource();
    }

    void close() override { close(1000, ""); }

    void close(uint16_t code, const std::string& reason) override
    {
        {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            if (state_ != CONNECTING && state_ != OPEN)
                return;
            state_ = CLOSING;
        }
        std::weak_ptr<WebSocketConnection> weak = this->shared_from_this();
        impl_.queue([weak, code, reason] {
            const auto self = weak.lock();
            if (!self || self->status() != CLOSING)
                return;
            std::error_code error;
            self->client_.close(self->handle_, code, reason, error);
            if (error)
                self->impl_.hub.log(Level::Error, "Error initiating close. code:" + std::to_string(error.value()) +
                                                      " text:" + errorText(self->impl_.hub, error));
        });
    }

    void send(int opcode, const std::string& payload) override
    {
        if (status() != OPEN)
            return;
        std::weak_ptr<WebSocketConnection> weak = this->shared_from_this();
        impl_.queue([weak, opcode, payload] {
            const auto self = weak.lock();
            if (!self || self->status() != OPEN)
                return;
            std::error_code error;
            self->client_.send(self->handle_, payload, static_cast<websocketpp::frame::opcode::value>(opcode), error);
            if (error)
                self->impl_.hub.log(Level::Error,
                                    "Connection failed. code:" + std::to_string(error.value()) +
                                        " text:Error sending message: " + errorText(self->impl_.hub, error) +
                                        "Server: " + self->serverHeader_);
        });
    }

    void install(const typename Client::connection_ptr& connection)
    {
        const auto self = this->shared_from_this();
        connection->set_open_handler([self](websocketpp::connection_hdl) { self->onOpen(); });
        connection->set_fail_handler([self](websocketpp::connection_hdl) { self->onFail(); });
        connection->set_close_handler([self](websocketpp::connection_hdl) { self->onClose(); });
        connection->set_message_handler([self](websocketpp::connection_hdl, typename Client::message_ptr message) {
            self->onMessage(message->get_opcode(), message->get_payload());
        });
    }

private:
    typename Client::connection_ptr reach(std::error_code& error) { return client_.get_con_from_hdl(handle_, error); }

    void onOpen()
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        state_ = OPEN;
        const auto listener = listener_.lock();
        if (!listener)
            return;
        std::error_code error;
        if (const auto connection = reach(error))
            serverHeader_ = connection->get_response_header("Server");
        listener->onOpened(serverHeader_);
    }

    void onFail()
    {
        {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            state_ = FAILED;
            if (const auto listener = listener_.lock()) {
                std::error_code error;
                if (const auto connection = reach(error)) {
                    serverHeader_ = connection->get_response_header("Server");
                    failure_ = connection->get_ec();
                } else {
                    failure_ = error;
                }
                const std::string text = errorText(impl_.hub, failure_);
                impl_.hub.log(Level::Warning,
                              "Connection failed. code:" + std::to_string(failure_.value()) + " text:" + text);
                listener->onFailed(serverHeader_, failure_.value(), text);
            }
        }
        impl_.forget(this);
    }

    void onClose()
    {
        {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            state_ = CLOSED;
            std::error_code error;
            const auto listener = listener_.lock();
            const auto connection = reach(error);
            if (listener && connection)
                listener->onClosed(serverHeader_, connection->get_remote_close_code(),
                                   connection->get_remote_close_reason());
        }
        impl_.forget(this);
    }

    void onMessage(int opcode, const std::string& payload)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (const auto listener = listener_.lock())
            listener->onMessage(serverHeader_, opcode, payload);
    }

    int state_ = CONNECTING;
    WebSocketHubImpl& impl_;
    Client& client_;
    std::error_code failure_;
    mutable std::recursive_mutex mutex_;
    websocketpp::connection_hdl handle_;
    websocketpp::uri_ptr uri_;
    std::string serverHeader_;
    std::weak_ptr<IWebSocketListener> listener_;
};

} // namespace

WebSocketHubImpl::WebSocketHubImpl(WebSocketHub& owner) : hub(owner)
{
    plain.clear_access_channels(websocketpp::log::alevel::all);
    plain.clear_error_channels(websocketpp::log::elevel::all);
    tls.clear_access_channels(websocketpp::log::alevel::all);
    tls.clear_error_channels(websocketpp::log::elevel::all);
    plain.init_asio();
    tls.init_asio();
    plain.start_perpetual();
    tls.start_perpetual();
    tls.set_tls_init_handler([](websocketpp::connection_hdl) -> SslContext {
        auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::sslv23);
        context->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                             asio::ssl::context::no_sslv3);
        context->set_default_verify_paths();
        context->set_verify_mode(asio::ssl::verify_peer);
        context->set_verify_callback(asio::ssl::host_name_verification(hostBeingConnected));
        return context;
    });
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

WebSocketHubImpl::~WebSocketHubImpl()
{
    stop();
}

void WebSocketHubImpl::stop()
{
    if (!thread_.joinable())
        return;
    plain.stop_perpetual();
    tls.stop_perpetual();
    std::list<std::shared_ptr<IWebSocketConnection>> live;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        live = live_;
    }
    for (const auto& connection : live)
        connection->close(1001, "Going Away");
    running_ = false;
    thread_.join();
}

void WebSocketHubImpl::runRequests()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    while (!requests_.empty()) {
        const auto request = std::move(requests_.front());
        requests_.pop_front();
        request();
    }
}

void WebSocketHubImpl::run()
{
    while (running_) {
        runRequests();
        const size_t handled = plain.get_io_service().poll() + tls.get_io_service().poll();
        if (handled == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool left;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        left = !requests_.empty();
    }
    if (left) {
        hub.log(Level::Warning, "some requests left in a queue. Forcing evaluation");
        runRequests();
        // Let the frames those requests wrote leave, for a bounded moment.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < deadline &&
               plain.get_io_service().poll() + tls.get_io_service().poll() > 0) {
        }
    }
}

template <class Client>
std::shared_ptr<IWebSocketConnection> WebSocketHubImpl::doConnection(
    Client& client, const websocketpp::uri_ptr& uri, const std::string& cookie,
    const std::shared_ptr<IWebSocketListener>& listener, std::error_code& error)
{
    const typename Client::connection_ptr libraryConnection = client.get_connection(uri, error);
    if (error)
        return nullptr;
    auto connection =
        std::make_shared<WebSocketConnection<Client>>(*this, client, libraryConnection->get_handle(), uri, listener);
    if (!cookie.empty())
        libraryConnection->append_header("Cookie", cookie);
    connection->install(libraryConnection);
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        live_.push_back(connection);
    }
    queue([&client, libraryConnection] { client.connect(libraryConnection); });
    return connection;
}

std::shared_ptr<IWebSocketConnection> WebSocketHubImpl::connect(const std::string& url, const std::string& cookie,
                                                                const std::shared_ptr<IWebSocketListener>& listener)
{
    websocketpp::uri_ptr uri;
    try {
        uri = std::make_shared<websocketpp::uri>(url);
    } catch (...) {
        uri.reset();
    }
    if (!uri || !uri->get_valid() || (uri->get_scheme() != "ws" && uri->get_scheme() != "wss")) {
        hub.log(Level::Error, "Websocket url is invalid:" + url);
        return nullptr;
    }
    std::error_code error;
    hostBeingConnected = uri->get_host();
    std::shared_ptr<IWebSocketConnection> connection = uri->get_secure()
                                                           ? doConnection(tls, uri, cookie, listener, error)
                                                           : doConnection(plain, uri, cookie, listener, error);
    if (!connection && error)
        hub.log(Level::Error,
                "Initialization error. code:" + std::to_string(error.value()) + " text:" + errorText(hub, error));
    return connection;
}

WebSocketHub::WebSocketHub(Logger logger, Converter converter) : converter_(converter), logger_(std::move(logger)) {}

WebSocketHub::~WebSocketHub() = default;

void WebSocketHub::init(Logger logger, Converter converter)
{
    if (theHub != nullptr)
        throw std::runtime_error("double initialization");
    auto* hub = new WebSocketHub(std::move(logger), converter);
    hub->impl_ = std::make_unique<WebSocketHubImpl>(*hub);
    theHub = hub;
}

void WebSocketHub::finalize()
{
    if (theHub == nullptr)
        throw std::runtime_error("double finalization or no initialization");
    WebSocketHub* hub = theHub;
    hub->impl_->stop();
    hub->impl_.reset();
    theHub = nullptr;
    delete hub;
}

WebSocketHub& WebSocketHub::instance()
{
    if (theHub == nullptr)
        throw std::runtime_error("init was not called");
    return *theHub;
}

const WebSocketHub::Logger& WebSocketHub::logger()
{
    return instance().logger_;
}

void WebSocketHub::log(Level level, const std::string& message) const
{
    if (logger_)
        logger_(level, message);
}

std::shared_ptr<IWebSocketConnection> WebSocketHub::connect(const std::string& url, const std::string& cookie,
                                                            const std::shared_ptr<IWebSocketListener>& listener)
{
    return impl_->connect(url, cookie, listener);
}

} // namespace OV::websocket
