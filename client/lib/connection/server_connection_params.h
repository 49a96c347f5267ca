#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace OV {

// Settings of a server connection. The mask says which fields a record
// sets; an update copies only those.
struct ServerConnectionParams {
    enum Field : uint16_t {
        MIN_SEND_INTERVAL = 0x0001,
        UPDATE_FREQUENCY = 0x0002,
        MTU = 0x0004,
        INACTIVITY_TIMEOUT = 0x0008,
        ADDRESS_FAMILY = 0x0010,
        LOGIN_REQUEST_ATTEMPTS = 0x0020,
        LOGIN_REQUEST_TIMEOUT = 0x0040,
        LOGIN_REQUEST_RETRY_INTERVAL = 0x0080,
        FREQUENCY_TO_SEND_RATIO = 0x0100,
        CONDEMN_CHANNEL_ON_DISCONNECT = 0x0200,
        ROOT_CERTIFICATE = 0x0400,
    };

    // The process-wide defaults: every field but the root certificate set.
    static const ServerConnectionParams& defaults();

    bool has(Field field) const { return (mask & field) != 0; }

    // Copies the fields other sets; the update frequency only while not
    // connected, and never the MTU (ServerConnection::updateParams checks
    // that one).
    void update(const ServerConnectionParams& other, bool connected);

    double minSendInterval = 0.05;     // seconds between flushes of the main bundle
    double frequencyToSendRatio = 2.0; // sends per server tick
    float updateFrequency = 10.0f;     // the server's ticks per second
    float inactivityTimeout = 60.0f;   // seconds
    float loginRequestTimeout = 8.0f;  // seconds
    float loginRequestRetryInterval = 1.0f;
    int32_t loginRequestAttempts = 10;
    uint16_t mask = 0;
    uint16_t mtu = 1300;
    // 0 unspecified, 1 IPv4 only, 2 IPv6 only, 3 prefer IPv4, 4 prefer IPv6.
    uint16_t addressFamily = 3;
    uint8_t condemnChannelOnDisconnect = 1;
    // 0 file, 1 cache, 2 none.
    uint8_t rootCertificateType = 2;
    std::optional<std::string> rootCertificate;
};

} // namespace OV
