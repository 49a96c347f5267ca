#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OV::websocket {

enum class Level : int { Info = 0, Warning = 1, Error = 2 };

// Receives the events of one connection, all on the hub's io thread.
class IWebSocketListener {
public:
    virtual ~IWebSocketListener() = default;
    virtual void onOpened(const std::string& serverHeader) = 0;
    virtual void onFailed(const std::string& serverHeader, const int& errorCode, const std::string& errorText) = 0;
    virtual void onClosed(const std::string& serverHeader, const int& closeCode, const std::string& reason) = 0;
    virtual void onMessage(const std::string& serverHeader, const int& opcode, const std::string& payload) = 0;
};

// One client connection of the hub. send and close only queue work for the
// io thread; they never block on the network.
class IWebSocketConnection {
public:
    enum Status : int { CONNECTING = 1, OPEN = 2, FAILED = 3, CLOSING = 4, CLOSED = 5 };

    virtual ~IWebSocketConnection() = default;
    virtual int status() const = 0;
    virtual std::string url() const = 0;
    virtual void close() = 0;
    virtual void close(uint16_t code, const std::string& reason) = 0;
    // opcode 1 text, 2 binary; dropped unless the connection is open.
    virtual void send(int opcode, const std::string& payload) = 0;
};

class WebSocketHubImpl;

// The process's WebSocket client connections (ws and wss), served by one io
// thread that does all network work and calls every listener.
class WebSocketHub {
public:
    using Logger = std::function<void(Level, const std::string&)>;
    // Turns a library error text into the form the application logs.
    using Converter = std::string (*)(const std::string&);

    // Throws std::runtime_error on a second init.
    static void init(Logger logger, Converter converter);
    // Closes every connection with 1001 "Going Away" and stops the io
    // thread; throws std::runtime_error without a hub.
    static void finalize();
    static WebSocketHub& instance();
    static const Logger& logger();

    // Null, with a log line, when the URL is invalid or the connection
    // cannot be set up. The hub holds the listener weakly.
    std::shared_ptr<IWebSocketConnection> connect(const std::string& url, const std::string& cookie,
                                                  const std::shared_ptr<IWebSocketListener>& listener);

    void log(Level level, const std::string& message) const;
    std::string convert(const std::string& text) const { return converter_ ? converter_(text) : text; }

    ~WebSocketHub();

private:
    WebSocketHub(Logger logger, Converter converter);

    Converter converter_;
    Logger logger_;
    std::unique_ptr<WebSocketHubImpl> impl_;
};

} // namespace OV::websocket
