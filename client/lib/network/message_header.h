#pragma once

#include <cstdint>

namespace OV::Mercury {

class InterfaceElement;
class NetworkInterface;
class UDPChannel;

// What a handler learns of a message besides its body.
struct MessageHeader {
    uint8_t id = 0;
    // The request's reply id; -1 when the message is not a request.
    int32_t replyId = -1;
    int32_t length = 0;
    // A handler sets this to stop the rest of the bundle.
    bool* stopDispatch = nullptr;
    const InterfaceElement* element = nullptr;
    UDPChannel* channel = nullptr;
    NetworkInterface* networkInterface = nullptr;
};

} // namespace OV::Mercury
