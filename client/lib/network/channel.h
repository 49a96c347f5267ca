#pragma once

#include <cstdint>
#include <memory>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"
#include "cstdmf/timer_handle.h"
#include "network/address.h"

namespace OV::Mercury {

class BlockCipher;
class Bundle;
class Channel;
class NetworkInterface;

// Told after each send and once when the channel dies.
class ChannelListener {
public:
    virtual ~ChannelListener() = default;
    virtual void onChannelSend(Channel& /*channel*/) {}
    virtual void onChannelGone(Channel& /*channel*/) {}
};

// Writes the messages that open every bundle of a channel.
class BundlePrimer {
public:
    virtual ~BundlePrimer() = default;
    virtual void primeBundle(Bundle& bundle) = 0;
    // A bundle holding no more messages than this has nothing worth sending.
    virtual int numPrimerMessages() const = 0;
};

// A link from one network interface to one remote address. It keeps itself
// alive from construction until destroy, owns the bundle its user fills,
// tells a listener after every send and can watch the link for inactivity.
class Channel : public SafeReferenceCountBase<> {
public:
    enum Type : int { UDP = 0, TCP = 1, DTLS = 2, WEBSOCKET = 3 };
    static constexpr uint32_t kDefaultPacketSizeLimit = 1472;

    Channel(NetworkInterface& networkInterface, const Address& address);
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    ~Channel() override;

    virtual std::unique_ptr<Bundle> newBundle() = 0;
    virtual const char* c_str() const = 0;
    virtual bool hasUnsentData() const = 0;
    virtual bool isExternal() const = 0;
    virtual bool isConnected() const { return !isDestroyed_; }
    virtual bool hasRemoteFailed() const { return false; }
    // Shuts the channel down at once; a concrete channel may close more
    // gently. Channel::destroy() is always the immediate form.
    virtual void destroy();
    virtual void handleInactivityTimeout() { Channel::destroy(); }
    virtual int channelType() const = 0;
    // Enciphers the channel's traffic with cipher from now on (null: none).
    virtual void setEncryption(SmartPointer<BlockCipher> cipher) = 0;
    virtual double roundTripTimeInSeconds() const = 0;
    virtual int numResends() const = 0;

    // Sends bundle, or with none the secondary bundle (when it holds
    // messages) and then the channel's own.
    void send(Bundle* bundle = nullptr);
    void startInactivityDetection(float seconds);
    // The largest packet the channel's bundles build, n bytes (a path MTU of
    // n + 28); out-of-range sizes are refused with a log line.
    void packetSizeLimit(int n);
    uint32_t packetSizeLimit() const { return packetSizeLimit_; }

    void setListener(ChannelListener* listener) { listener_ = listener; }
    void setBundlePrimer(BundlePrimer* primer);
    void setSuspended(bool suspended) { isSuspended_ = suspended; }
    bool isSuspended() const { return isSuspended_; }
    bool isDestroyed() const { return isDestroyed_; }

    const Address& addr() const { return addr_; }
    Bundle& bundle() { return *bundle_; }
    const Bundle& bundle() const { return *bundle_; }
    Bundle* secondaryBundle() { return secondaryBundle_.get(); }
    const Bundle* secondaryBundle() const { return secondaryBundle_.get(); }
    void createSecondaryBundle() { secondaryBundle_ = newBundle(); }
    NetworkInterface& networkInterface() const { return networkInterface_; }
    uint64_t lastReceivedTime() const { return lastReceivedTime_; }
    uint64_t lastSentTime() const { return lastSentTime_; }
    uint64_t numPacketsSent() const { return numPacketsSent_; }
    uint64_t numPacketsReceived() const { return numPacketsReceived_; }
    uint64_t numBytesSent() const { return numBytesSent_; }
    uint64_t numBytesReceived() const { return numBytesReceived_; }

protected:
    virtual void onBeforeSend(Bundle& /*bundle*/) {}
    virtual void doSend(Bundle& bundle) = 0;
    virtual void closeTransport() {}

    // Empties the channel's bundle (making it on first use) and primes it.
    void resetBundle();
    // Replaces the channel's bundle with a new one and primes it; what the
    // old one held is dropped.
    void renewBundle();
    BundlePrimer* bundlePrimer() const { return bundlePrimer_; }
    void setAddr(const Address& address) { addr_ = address; }
    void stopInactivityDetection();

    void noteSent(uint64_t time, uint64_t packets, uint64_t bytes);
    void noteReceived(uint64_t time, uint64_t packets, uint64_t bytes);

private:
    void sendBundle(Bundle& bundle);

    Address addr_;
    std::unique_ptr<Bundle> bundle_;
    std::unique_ptr<Bundle> secondaryBundle_;
    BundlePrimer* bundlePrimer_ = nullptr;
    NetworkInterface& networkInterface_;
    bool isDestroyed_ = false;
    TimerHandle inactivityTimer_;
    uint64_t lastReceivedTime_ = 0;
    uint64_t lastSentTime_ = 0;
    ChannelListener* listener_ = nullptr;
    uint64_t numPacketsSent_ = 0;
    uint64_t numPacketsReceived_ = 0;
    uint64_t numBytesSent_ = 0;
    uint64_t numBytesReceived_ = 0;
    bool isSuspended_ = false;
    uint32_t packetSizeLimit_ = kDefaultPacketSizeLimit;
};

} // namespace OV::Mercury
