#include "network/channel.h"

#include "cstdmf/log.h"
#include "cstdmf/smart_pointer.h"
#include "network/bundle.h"
#include "network/event_dispatcher.h"
#include "network/network_interface.h"
#include "network/timestamp.h"

namespace OV::Mercury {

namespace {

constexpr int kMinPathMtu = 576;
constexpr int kMaxPathMtu = 1500;
// Stream channels carry their own framing.
constexpr int kStreamFramingBytes = 12;

bool isStream(int type)
{
    return type == Channel::TCP || type == Channel::WEBSOCKET;
}

// Watches one channel once a second; lives exactly as long as its timer.
class InactivityTimeoutChecker final : public TimerHandler {
public:
    InactivityTimeoutChecker(Channel& channel, uint64_t timeout) : channel_(channel), timeout_(timeout) {}

private:
    void handleTimeout(TimerHandle handle, void*) override
    {
        if (channel_.isSuspended())
            return;
        const uint64_t now = EventTimeStampProvider::getEventTimestamp();
        if (now - channel_.lastReceivedTime() > timeout_) {
            // This may end the channel and the timer, and so this checker.
            channel_.handleInactivityTimeout();
            handle.cancel();
            return;
        }
        if (!isStream(channel_.channelType()) && now - channel_.lastSentTime() > timeout_ / 8) {
            // An empty packet carries pending acknowledgements and shows
            // the peer the link is alive.
            const std::unique_ptr<Bundle> empty = channel_.newBundle();
            channel_.send(empty.get());
        }
    }

    void onRelease(TimerHandle, void*) override { delete this; }

    Channel& channel_;
    uint64_t timeout_;
};

} // namespace

Channel::Channel(NetworkInterface& networkInterface, const Address& address)
    : addr_(address), networkInterface_(networkInterface)
{
    incRef();
}

Channel::~Channel() = default;

void Channel::send(Bundle* bundle)
{
    const SmartPointer<Channel> keepAlive(this);
    if (!isConnected()) {
        OV_LOGF(Logging::Level::Error, nullptr, "Channel::send( %s ): Channel is not connected\n", c_str());
        return;
    }
    if (bundle == nullptr) {
        if (secondaryBundle_ && secondaryBundle_->messageCount() > 0)
            sendBundle(*secondaryBundle_);
        bundle = bundle_.get();
    }
    sendBundle(*bundle);
    if (listener_ != nullptr)
        listener_->onChannelSend(*this);
}

void Channel::sendBundle(Bundle& bundle)
{
    onBeforeSend(bundle);
    bundle.finalise();
    bundle.registerReplyOrders(networkInterface_.requestManagerIfAny(), this);
    doSend(bundle);
    if (&bundle == bundle_.get())
        resetBundle();
    else
        bundle.clear(false);
}

void Channel::resetBundle()
{
    if (bundle_)
        bundle_->clear(false);
    else
        bundle_ = newBundle();
    if (bundlePrimer_ != nullptr)
        bundlePrimer_->primeBundle(*bundle_);
}

void Channel::renewBundle()
{
    bundle_ = newBundle();
    if (bundlePrimer_ != nullptr)
        bundlePrimer_->primeBundle(*bundle_);
}

void Channel::stopInactivityDetection()
{
    inactivityTimer_.cancel();
}

void Channel::setBundlePrimer(BundlePrimer* primer)
{
    bundlePrimer_ = primer;
    if (primer != nullptr && bundle_ && bundle_->messageCount() == 0)
        primer->primeBundle(*bundle_);
}

void Channel::destroy()
{
    if (isDestroyed_)
        return;
    inactivityTimer_.cancel();
    closeTransport();
    isDestroyed_ = true;
    // An interface being taken apart has already told its requests.
    if (RequestManager* requestManager = networkInterface_.requestManagerIfAny())
        requestManager->failRequestsForChannel(this);
    if (listener_ != nullptr)
        listener_->onChannelGone(*this);
    decRef();
}

void Channel::startInactivityDetection(float seconds)
{
    inactivityTimer_.cancel();
    const auto timeout = static_cast<uint64_t>(seconds * static_cast<float>(stampsPerSecond()));
    lastReceivedTime_ = EventTimeStampProvider::getEventTimestamp();
    inactivityTimer_ = networkInterface_.dispatcher().addTimer(1000000, new InactivityTimeoutChecker(*this, timeout),
                                                               nullptr, "ChannelInactivity");
}

void Channel::packetSizeLimit(int n)
{
    const int framing = isStream(channelType()) ? kStreamFramingBytes : 0;
    const int pathMtu = n + 28;
    if (pathMtu < kMinPathMtu || pathMtu + framing > kMaxPathMtu) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "Channel::packetSizeLimit : new packet size %d is out of bounds. Value wont't be changed\n", n);
        return;
    }
    packetSizeLimit_ = static_cast<uint32_t>(n);
    resetBundle();
}

void Channel::noteSent(uint64_t time, uint64_t packets, uint64_t bytes)
{
    lastSentTime_ = time;
    numPacketsSent_ += packets;
    numBytesSent_ += bytes;
}

void Channel::noteReceived(uint64_t time, uint64_t packets, uint64_t bytes)
{
    lastReceivedTime_ = time;
    numPacketsReceived_ += packets;
    numBytesReceived_ += bytes;
}

} // namespace OV::Mercury
