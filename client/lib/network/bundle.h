#pragma once

#include <cstdint>
#include <vector>

#include "cstdmf/binary_ostream.h"
#include "network/interface_element.h"

namespace OV::Mercury {

class Channel;
class ReplyMessageHandler;
class RequestManager;

// How reliably a message must arrive: not at all, reliably and making the
// bundle reliable ("driving"), reliably only when another message makes the
// bundle reliable ("riding"), or critical (as driving).
using Reliability = int32_t;
inline constexpr Reliability RELIABLE_NO = 0;
inline constexpr Reliability RELIABLE_DRIVER = 1;
inline constexpr Reliability RELIABLE_PASSENGER = 2;
inline constexpr Reliability RELIABLE_CRITICAL = 3;

// A request started on a bundle, waiting for its reply id at the send.
struct ReplyExpectation {
    ReplyMessageHandler* handler = nullptr;
    void* arg = nullptr;
    int32_t timeoutMicros = 0;
    uint8_t* replyIdLocation = nullptr;
};

// The output stream of one send: plain messages, requests and replies.
// BUNDLES.md describes the message layout.
class Bundle : public BinaryOStreamImmovable {
public:
    static constexpr int32_t DEFAULT_REQUEST_TIMEOUT = 5000000;
    static constexpr int32_t DEFAULT_PACKET_SIZE = 1500;

    explicit Bundle(Channel* channel = nullptr, int32_t packetSize = DEFAULT_PACKET_SIZE)
        : channel_(channel), packetSize_(packetSize)
    {
    }
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;
    ~Bundle() override = default;

    void* reserve(int32_t nBytes) override = 0;
    int32_t size() const override { return -1; }

    virtual void startMessage(const InterfaceElement& element, Reliability reliability = RELIABLE_DRIVER) = 0;
    virtual void startRequest(const InterfaceElement& element, ReplyMessageHandler* handler, void* arg = nullptr,
                              int32_t timeoutMicros = DEFAULT_REQUEST_TIMEOUT,
                              Reliability reliability = RELIABLE_DRIVER) = 0;
    virtual void startReply(int32_t replyId, Reliability reliability = RELIABLE_DRIVER) = 0;
    // Empties the bundle for reuse (isNew: it was just built).
    virtual void clear(bool isNew = false);
    virtual int32_t lastUnitFreeBytes() const = 0;
    virtual int32_t unitCount() const = 0;
    virtual int32_t currentHeaderSize() const { return 0; }

    // Closes the bundle for sending; idempotent.
    void finalise();
    // Turns the requests started on the bundle into pending requests.
    void registerReplyOrders(RequestManager* requestManager, Channel* channel);

    Channel* channel() const { return channel_; }
    bool isFinalised() const { return isFinalised_; }
    bool forceSendUnreliable() const { return forceSendUnreliable_; }
    void forceSendUnreliable(bool force) { forceSendUnreliable_ = force; }
    int32_t messageCount() const { return messageCount_; }
    int32_t packetSize() const { return packetSize_; }
    std::vector<ReplyExpectation>& replyExpectations() { return replyExpectations_; }

protected:
    virtual void doFinalise() {}
    void countMessage() { ++messageCount_; }

private:
    Channel* channel_;
    bool isFinalised_ = false;
    bool forceSendUnreliable_ = false;
    int32_t messageCount_ = 0;
    std::vector<ReplyExpectation> replyExpectations_;
    int32_t packetSize_;
};

} // namespace OV::Mercury
