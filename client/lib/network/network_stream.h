#pragma once

#include <string>

#include "cstdmf/reference_count.h"

class BinaryIStream;
class MemoryOStream;

namespace OV::Mercury {

// A byte stream under a TCP channel's framing: a filter, or at the bottom the
// channel's own socket. Every holder keeps it through a SmartPointer.
class NetworkStream : public ReferenceCountBase<StandardDeleter> {
public:
    NetworkStream() = default;
    NetworkStream(const NetworkStream&) = delete;
    NetworkStream& operator=(const NetworkStream&) = delete;
    ~NetworkStream() override = default;

    // Takes every remaining byte of data. A set shouldCork says more bytes
    // follow at once, so the layer below may hold these back to send them
    // together; false means the write failed.
    virtual bool writeFrom(BinaryIStream& data, bool shouldCork) = 0;
    // Appends what has fully arrived, decoded, to buffer: the byte count, 0
    // for nothing yet, -1 when the stream failed (it has then shut down).
    virtual int readInto(MemoryOStream& buffer) = 0;
    // Names the stream and its peer for log lines.
    virtual std::string streamToString() const = 0;
    virtual void shutDown() = 0;
    virtual bool hasUnsentData() const { return false; }
    // True: the stream dealt with a silent peer and the channel stays.
    virtual bool onInactivityTimeout() { return false; }
    // False: the stream runs a closing exchange first and calls shutDown
    // itself when it is over.
    virtual bool prepareShutDown() { return true; }
    virtual bool isConnected() const = 0;
};

} // namespace OV::Mercury
