#include "network/keep_alive_channels.h"

#include "cstdmf/log.h"
#include "network/endpoint.h"
#include "network/packet_sender.h"
#include "network/timestamp.h"

namespace OV::Mercury {

void KeepAliveChannels::handleTimeout(TimerHandle, void*)
{
    const auto interval = static_cast<uint64_t>(static_cast<double>(period()) * 2.0 * stampsPerSecond());
    const auto timeout = static_cast<uint64_t>(kTimeoutSeconds * stampsPerSecond());
    const uint64_t now = EventTimeStampProvider::getEventTimestamp();

    if (lastInvocationTime_ != 0 && 2 * (now - lastInvocationTime_) > timeout) {
        OV_LOGF(Logging::Level::Info, nullptr,
                "KeepAliveChannels::handleTimeout: Not called for %.2f seconds. Temporarily suspending timeouts.\n",
                static_cast<double>(now - lastInvocationTime_) * secondsPerStamp());
        suspendedSince_ = now;
    }
    bool checkTimeouts = true;
    if (suspendedSince_ != 0) {
        if (now - suspendedSince_ < timeout) {
            checkTimeouts = false;
        } else {
            OV_LOGF(Logging::Level::Info, nullptr, "KeepAliveChannels::handleTimeout: Timeout now restored.\n");
            suspendedSince_ = 0;
        }
    }
    lastInvocationTime_ = now;

    forEachChannel([&](UDPChannel& channel) {
        if (channel.isSuspended())
            return;
        if (PacketSender* own = channel.packetSender(); own != nullptr && !own->socket().good()) {
            removeChannel(channel);
            channel.setRemoteFailed();
            return;
        }
        const uint64_t silent = now - channel.lastReceivedTime();
        if (checkTimeouts && silent > timeout) {
            OV_LOGF(Logging::Level::Error, nullptr, "KeepAliveChannels::check: Channel to %s has timed out (%.3fs)\n",
                    channel.c_str(), static_cast<double>(silent) * secondsPerStamp());
            removeChannel(channel);
            channel.setRemoteFailed();
        } else if (silent > interval) {
            UDPBundle keepAlive(static_cast<uint8_t>(channel.filter() ? channel.filter()->maxSpareSize() : 0),
                                &channel);
            keepAlive.markReliable();
            channel.send(&keepAlive);
        }
    });
}

} // namespace OV::Mercury
