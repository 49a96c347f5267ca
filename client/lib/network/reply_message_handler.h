#pragma once

#include "cstdmf/binary_istream.h"
#include "network/address.h"
#include "network/message_header.h"
#include "network/nub_exception.h"

namespace OV::Mercury {

// Hears the one outcome of each request it sent: the reply, an exception
// (time-out, lost channel, cancellation) or the interface shutting down.
// The request has left its manager before the call, so the handler may
// delete itself in it.
class ReplyMessageHandler {
public:
    virtual ~ReplyMessageHandler() = default;
    virtual void handleMessage(const Address& source, MessageHeader& header, BinaryIStream& data, void* arg) = 0;
    virtual void handleException(const NubException& exception, void* arg) = 0;
    virtual void handleShuttingDown(const NubException& exception, void* arg);
};

// A handler that treats shutting down as any other failure.
class ShutdownSafeReplyMessageHandler : public ReplyMessageHandler {
public:
    void handleShuttingDown(const NubException& exception, void* arg) override { handleException(exception, arg); }
};

} // namespace OV::Mercury
