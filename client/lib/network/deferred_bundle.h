#pragma once

#include <cstdint>
#include <vector>

#include "cstdmf/memory_ostream.h"
#include "network/bundle.h"

namespace OV::Mercury {

// Records messages now and replays them into another bundle later, with
// the same reliabilities, request handlers and time-outs.
class DeferredBundle final : public Bundle {
public:
    explicit DeferredBundle(int32_t packetSize = DEFAULT_PACKET_SIZE);

    void* reserve(int32_t nBytes) override { return stream_.reserve(nBytes); }
    int32_t size() const override { return stream_.size(); }
    void startMessage(const InterfaceElement& element, Reliability reliability = RELIABLE_DRIVER) override;
    void startRequest(const InterfaceElement& element, ReplyMessageHandler* handler, void* arg = nullptr,
                      int32_t timeoutMicros = DEFAULT_REQUEST_TIMEOUT,
                      Reliability reliability = RELIABLE_DRIVER) override;
    // The reply id is not kept: no caller defers a reply.
    void startReply(int32_t replyId, Reliability reliability = RELIABLE_DRIVER) override;
    void clear(bool isNew = false) override;
    int32_t lastUnitFreeBytes() const override { return 0; }
    int32_t unitCount() const override { return 1; }

    void replayInto(Bundle& target);

private:
    struct Record {
        int64_t offset = 0;
        int64_t length = -1;
        InterfaceElement element;
        Reliability reliability = RELIABLE_NO;
        ReplyMessageHandler* handler = nullptr;
        void* arg = nullptr;
        int32_t timeoutMicros = DEFAULT_REQUEST_TIMEOUT;
    };

    void doFinalise() override { closeRecord(); }
    void closeRecord();
    void addRecord(Record record);

    std::vector<Record> records_;
    MemoryOStream stream_{64};
};

} // namespace OV::Mercury
