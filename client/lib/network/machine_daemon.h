#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cstdmf/memory_ostream.h"
#include "cstdmf/reference_count.h"
#include "network/address.h"
#include "network/endpoint.h"
#include "network/machine_guard.h"
#include "network/reason.h"

namespace OV {

// Carries one length-framed message out and one back over a connected
// endpoint (MACHINED.md), waiting at most `timeout` before each step.
class TransportWrapper : public ReferenceCountBase<StandardDeleter> {
public:
    static constexpr int32_t kMaxChunk = 32678;

    TransportWrapper(Endpoint* in, Endpoint* out, const Mercury::Address& remote);
    ~TransportWrapper() override = default;

    virtual void beginRecv() = 0;
    void sendTo(const Mercury::Address& address);
    virtual void beginSend() = 0;
    virtual bool continueSend(bool wait) = 0;
    virtual bool continueRecv(bool wait) = 0;
    virtual bool isStreamTransport() const = 0;
    virtual void reset();

    // Sends the buffer as one frame and receives one frame into it:
    // REASON_SUCCESS, REASON_TIMER_EXPIRED or REASON_GENERAL_NETWORK.
    Mercury::Reason sendAndRecv();
    bool waitUntilReadyToSend();
    bool waitUntilReadyToRecv();

    MemoryOStream& buffer() { return buffer_; }
    const Mercury::Address& remoteAddress() const { return remoteAddress_; }
    void timeoutMicros(int64_t micros) { timeoutMicros_ = micros; }

protected:
    virtual bool doSend(bool wait) = 0;
    virtual bool doRecv(bool wait) = 0;
    bool waitFor(Endpoint* endpoint, bool forWriting);

    Endpoint* inEndpoint_;
    Endpoint* outEndpoint_;
    Mercury::Address remoteAddress_;
    MemoryOStream buffer_{64};
    uint32_t bytesDone_ = 0;
    uint32_t messageLength_ = 0;
    bool done_ = false;
    bool failed_ = false;
    int64_t timeoutMicros_ = 0;
    bool timedOut_ = false;
};

class TCPTransportWrapper final : public TransportWrapper {
public:
    // Takes over a connected endpoint.
    explicit TCPTransportWrapper(std::unique_ptr<Endpoint> endpoint);

    void beginRecv() override;
    void beginSend() override;
    bool continueSend(bool wait) override;
    bool continueRecv(bool wait) override;
    bool isStreamTransport() const override { return true; }
    void reset() override;

private:
    bool doSend(bool wait) override;
    bool doRecv(bool wait) override;
    void setDirection(bool sending);
    // A socket error of a step: false (try again) for the transient ones.
    bool stepFailed(int result);

    std::unique_ptr<Endpoint> ownedEndpoint_;
    uint32_t headerBytes_ = 0;
    bool sending_ = false;
    bool prepared_ = false;
};

// A link to the machine daemon at one IPv4 address and port.
class OVMachineDNetwork {
public:
    OVMachineDNetwork(uint32_t daemonAddress, uint16_t daemonPort)
        : daemonPort(daemonPort), daemonAddress(daemonAddress)
    {
    }

    // Sends message to the daemon at destination (network order) from the
    // source address and hands the reply's messages to handler.
    Mercury::Reason queryHostWithMessageFromSource(uint32_t destination, MachineGuardMessage& message, uint32_t source,
                                                   MachineGuardMessage::ReplyHandler* handler);
    // Registers or deregisters the process behind an interface; 0 without
    // sending for an empty name, -1 when no process message came back.
    int announceProcess(const Mercury::Address& address, const std::string& name, uint16_t id, bool isRegister);

    uint16_t daemonPort;    // host order
    uint32_t daemonAddress; // network order
};

} // namespace OV
