#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cstdmf/memory_ostream.h"
#include "network/bundle.h"
#include "network/reason.h"

namespace OV::Mercury {

class InterfaceTable;

// One frame payload of a TCP channel: a flags byte, the first request offset
// when the bundle holds a request, then the messages. TCP.md describes it.
class TCPBundle final : public Bundle {
public:
    static constexpr int32_t kUnitSize = 1450;

    explicit TCPBundle(Channel* channel);
    ~TCPBundle() override;

    void* reserve(int32_t nBytes) override;
    int32_t size() const override;
    void addBlob(const void* data, int32_t nBytes) override;
    void startMessage(const InterfaceElement& element, Reliability reliability = RELIABLE_DRIVER) override;
    void startRequest(const InterfaceElement& element, ReplyMessageHandler* handler, void* arg = nullptr,
                      int32_t timeoutMicros = DEFAULT_REQUEST_TIMEOUT,
                      Reliability reliability = RELIABLE_DRIVER) override;
    void startReply(int32_t replyId, Reliability reliability = RELIABLE_DRIVER) override;
    void clear(bool isNew = false) override;
    int32_t lastUnitFreeBytes() const override;
    int32_t unitCount() const override;
    int32_t currentHeaderSize() const override;

    // The size() bytes to send; valid once the bundle is finalised.
    const uint8_t* data() const { return frameStream_->data() + unsentPrefix_; }

private:
    void doFinalise() override;
    void openMessage(const InterfaceElement& element);
    void closeMessage();

    uint32_t unsentPrefix_ = 4;
    std::unique_ptr<MemoryOStream> frameStream_;
    std::unique_ptr<MemoryOStream> messageStream_;
    std::unique_ptr<InterfaceElement> openElement_;
    bool openIsRequest_ = false;
    // Where each request's reply id lies in frameStream_.
    std::vector<int32_t> replyIdOffsets_;
};

// Hands the messages of one received frame payload to their handlers.
class TCPBundleProcessor {
public:
    // REASON_SUCCESS, REASON_CORRUPTED_PACKET after a discard, or
    // REASON_NONEXISTENT_ENTRY for a message id without a handler.
    static Reason dispatchMessages(BinaryIStream& payload, Channel& channel, InterfaceTable& table);
};

} // namespace OV::Mercury
