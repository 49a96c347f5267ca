#include "network/deferred_bundle.h"

namespace OV::Mercury {

DeferredBundle::DeferredBundle(int32_t packetSize) : Bundle(nullptr, packetSize) {}

void DeferredBundle::closeRecord()
{
    if (!records_.empty() && records_.back().length < 0)
        records_.back().length = stream_.size() - records_.back().offset;
}

void DeferredBundle::addRecord(Record record)
{
    closeRecord();
    record.offset = stream_.size();
    record.length = -1;
    records_.push_back(record);
    countMessage();
}

void DeferredBundle::startMessage(const InterfaceElement& element, Reliability reliability)
{
    addRecord(Record{0, -1, element, reliability, nullptr, nullptr, DEFAULT_REQUEST_TIMEOUT});
}

void DeferredBundle::startRequest(const InterfaceElement& element, ReplyMessageHandler* handler, void* arg,
                                  int32_t timeoutMicros, Reliability reliability)
{
    addRecord(Record{0, -1, element, reliability, handler, arg, timeoutMicros});
}

void DeferredBundle::startReply(int32_t, Reliability reliability)
{
    addRecord(Record{0, -1, InterfaceElement::REPLY, reliability, nullptr, nullptr, DEFAULT_REQUEST_TIMEOUT});
}

void DeferredBundle::clear(bool isNew)
{
    Bundle::clear(isNew);
    records_.clear();
    stream_.reset();
}

void DeferredBundle::replayInto(Bundle& target)
{
    finalise();
    const uint8_t* bytes = stream_.data();
    for (const Record& record : records_) {
        if (record.handler != nullptr)
            target.startRequest(record.element, record.handler, record.arg, record.timeoutMicros, record.reliability);
        else
            target.startMessage(record.element, record.reliability);
        target.addBlob(bytes + record.offset, static_cast<int32_t>(record.length));
    }
}

} // namespace OV::Mercury
