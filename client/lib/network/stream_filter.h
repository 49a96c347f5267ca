#pragma once

#include "cstdmf/smart_pointer.h"
#include "network/network_stream.h"

namespace OV::Mercury {

// A stream that transforms bytes on their way to and from the stream below.
// Everything a filter does not transform itself is asked of the stream below.
class StreamFilter : public NetworkStream {
public:
    explicit StreamFilter(SmartPointer<NetworkStream> below) : below_(std::move(below)) {}

    std::string streamToString() const override { return below_->streamToString(); }
    void shutDown() override { below_->shutDown(); }
    bool hasUnsentData() const override { return below_->hasUnsentData(); }
    bool onInactivityTimeout() override { return below_->onInactivityTimeout(); }
    bool prepareShutDown() override { return below_->prepareShutDown(); }
    bool isConnected() const override { return below_->isConnected(); }
    // The channel type a TCP channel reports while this filter defines its
    // transport.
    virtual int channelType() const { return 1; }

protected:
    NetworkStream& below() const { return *below_; }
    const SmartPointer<NetworkStream>& belowPointer() const { return below_; }

private:
    SmartPointer<NetworkStream> below_;
};

} // namespace OV::Mercury
