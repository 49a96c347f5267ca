#include "connection/server_connection_params.h"

#include "cstdmf/log.h"

namespace OV {

const ServerConnectionParams& ServerConnectionParams::defaults()
{
    static const ServerConnectionParams params = [] {
        ServerConnectionParams all;
        all.mask = 0x03FF;
        return all;
    }();
    return params;
}

void ServerConnectionParams::update(const ServerConnectionParams& other, bool connected)
{
    if (other.has(MIN_SEND_INTERVAL))
        minSendInterval = other.minSendInterval;
    if (other.has(FREQUENCY_TO_SEND_RATIO)) {
        frequencyToSendRatio = other.frequencyToSendRatio;
        if (other.has(MIN_SEND_INTERVAL)) {
            OV_LOGF(Logging::Level::Info, "Connection",
                    "ServerConnectionParams::update: both frequencyToSendRatio and minSendInterval are set, "
                    "minSendInterval will be set to calculated from ratio.\n");
            // The frequency held before this update.
            minSendInterval = 1.0 / (updateFrequency * frequencyToSendRatio);
        }
    }
    if (other.has(UPDATE_FREQUENCY) && !connected)
        updateFrequency = other.updateFrequency;
    if (other.has(INACTIVITY_TIMEOUT))
        inactivityTimeout = other.inactivityTimeout;
    if (other.has(ADDRESS_FAMILY))
        addressFamily = other.addressFamily;
    if (other.has(LOGIN_REQUEST_ATTEMPTS))
        loginRequestAttempts = other.loginRequestAttempts;
    if (other.has(LOGIN_REQUEST_TIMEOUT))
        loginRequestTimeout = other.loginRequestTimeout;
    if (other.has(LOGIN_REQUEST_RETRY_INTERVAL))
        loginRequestRetryInterval = other.loginRequestRetryInterval;
    if (other.has(CONDEMN_CHANNEL_ON_DISCONNECT))
        condemnChannelOnDisconnect = other.condemnChannelOnDisconnect;
    if (other.has(ROOT_CERTIFICATE)) {
        rootCertificateType = other.rootCertificateType;
        rootCertificate = other.rootCertificate;
    }
}

} // namespace OV
