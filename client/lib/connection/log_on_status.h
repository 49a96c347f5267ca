#pragma once

#include <cstdint>

namespace OV {

// The one-byte result of a log-on. Codes below 64 are the client's own;
// from 64 up they come from the servers.
class LogOnStatus {
public:
    enum Status : uint8_t {
        NOT_SET = 0,
        LOGGED_ON = 1,
        LOGGED_ON_ACCEPTED = 2,
        LOGGED_ON_OFFLINE = 3,
        CONNECTION_FAILED = 4,
        DNS_LOOKUP_FAILED = 5,
        UNKNOWN_ERROR = 6,
        CANCELLED = 7,
        ALREADY_ONLINE_LOCALLY = 8,
        PUBLIC_KEY_LOOKUP_FAILED = 9,
        LAST_CLIENT_SIDE_VALUE = 63,
        LOGIN_MALFORMED_REQUEST = 64,
        LOGIN_BAD_PROTOCOL_VERSION = 65,
        LOGIN_CHALLENGE_ISSUED = 66,
        LOGIN_REJECTED_NO_SUCH_USER = 67,
        LOGIN_REJECTED_INVALID_PASSWORD = 68,
        LOGIN_REJECTED_ALREADY_LOGGED_IN = 69,
        LOGIN_REJECTED_BAD_DIGEST = 70,
        LOGIN_REJECTED_DB_GENERAL_FAILURE = 71,
        LOGIN_REJECTED_DB_NOT_READY = 72,
        LOGIN_REJECTED_ILLEGAL_CHARACTERS = 73,
        LOGIN_REJECTED_SERVER_NOT_READY = 74,
        LOGIN_REJECTED_UPDATER_NOT_READY = 75,
        LOGIN_REJECTED_NO_BASEAPPS = 76,
        LOGIN_REJECTED_BASEAPP_OVERLOAD = 77,
        LOGIN_REJECTED_CELLAPP_OVERLOAD = 78,
        LOGIN_REJECTED_BASEAPP_TIMEOUT = 79,
        LOGIN_REJECTED_BASEAPPMGR_TIMEOUT = 80,
        LOGIN_REJECTED_DBAPP_OVERLOAD = 81,
        LOGIN_REJECTED_LOGINS_NOT_ALLOWED = 82,
        LOGIN_REJECTED_RATE_LIMITED = 83,
        LOGIN_REJECTED_BAN = 84,
        LOGIN_REJECTED_CHALLENGE_ERROR = 85,
        LOGIN_REJECTED_AUTH_SERVICE_NO_SUCH_ACCOUNT = 86,
        LOGIN_REJECTED_AUTH_SERVICE_LOGIN_DISALLOWED = 87,
        LOGIN_REJECTED_AUTH_SERVICE_UNREACHABLE = 88,
        LOGIN_REJECTED_AUTH_SERVICE_INVALID_RESPONSE = 89,
        LOGIN_REJECTED_AUTH_SERVICE_GENERAL_FAILURE = 90,
        LOGIN_REJECTED_NO_LOGINAPP = 91,
        LOGIN_REJECTED_NO_LOGINAPP_RESPONSE = 92,
        LOGIN_REJECTED_NO_BASEAPP_RESPONSE = 93,
        LOGIN_REJECTED_IP_ADDRESS_BAN = 244,
        LOGIN_REJECTED_INACCESSIBLE_REALM = 245,
        LOGIN_REJECTED_REGISTRATION_NOT_CONFIRMED = 246,
        LOGIN_REJECTED_REGISTRATION_NOT_ALLOWED = 247,
        LOGIN_REJECTED_NOT_REGISTERED = 248,
        LOGIN_REJECTED_ACTIVATING = 249,
        LOGIN_REJECTED_UNABLE_TO_PARSE_JSON = 250,
        LOGIN_REJECTED_USERS_LIMIT = 251,
        LOGIN_REJECTED_LOGIN_QUEUE = 252,
        LOGIN_CUSTOM_DEFINED_ERROR = 254,
        LAST_SERVER_SIDE_VALUE = 255,
    };

    constexpr LogOnStatus(Status status = NOT_SET) : value_(status) {}
    static constexpr LogOnStatus fromByte(uint8_t code) { return LogOnStatus(static_cast<Status>(code)); }

    constexpr operator Status() const { return value_; }
    constexpr uint8_t code() const { return value_; }

    // The code's name, or null for a code without one (10-63, 94-243, 253,
    // 255).
    static const char* name(uint8_t code);
    // The name, or "UNKNOWN(<code>)" for a code without one.
    const char* c_str() const;

private:
    Status value_;
};

} // namespace OV
