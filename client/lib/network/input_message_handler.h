#pragma once

#include <cstdint>

#include "cstdmf/binary_istream.h"
#include "network/address.h"
#include "network/message_header.h"

namespace OV::Mercury {

// Receives the messages of one message id of an interface.
template <class Interface>
class InputMessageHandlerT {
public:
    static constexpr int32_t kNoStreamSize = static_cast<int32_t>(0x80000000);

    virtual ~InputMessageHandlerT() = default;
    virtual void handleMessage(const Address& source, MessageHeader& header, BinaryIStream& data) = 0;
    virtual int32_t getStreamSizePrefixLength(Interface& /*networkInterface*/, const Address& /*source*/,
                                              uint8_t /*id*/)
    {
        return 0;
    }
    virtual int32_t getMessageStreamSize(Interface& /*networkInterface*/, const Address& /*source*/, uint8_t /*id*/)
    {
        return kNoStreamSize;
    }
    virtual int32_t getMessageStreamSize(Interface& networkInterface, const Address& source, uint8_t id,
                                         BinaryIStream& prefix)
    {
        prefix.finish();
        return getMessageStreamSize(networkInterface, source, id);
    }
};

class NetworkInterface;
using InputMessageHandler = InputMessageHandlerT<NetworkInterface>;

} // namespace OV::Mercury
