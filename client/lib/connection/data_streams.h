#pragma once

// Bulk data beside the entity messages: outgoing streams trickled to the
// BaseApp in fragments within a byte budget per send, and downloads the
// server sends in pieces (DATA_STREAMS.md).

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cstdmf/memory_istream.h"

class BinaryIStream;
class BinaryOStream;

namespace OV {

namespace Mercury {
class Bundle;
}

// Told of the start and end of each outgoing stream.
class SendingStreamHandler {
public:
    virtual ~SendingStreamHandler() = default;
    virtual void onSendingStreamStart(uint16_t id) = 0;
    virtual void onSendingStreamComplete(uint16_t id) = 0;
    virtual void onSendingStreamAbort(uint16_t id) = 0;
};

// Process-wide limits of outgoing streams, set by the server.
struct StreamLimits {
    int32_t inFlightAllowance = 5;
    int32_t bytesPerSend = 20000;
    uint32_t sizeLimit = 2000000;
};
StreamLimits& streamLimits();

// One outgoing stream over bytes it owns.
class StringDataOStream {
public:
    StringDataOStream(uint16_t id, std::string data, std::string description);

    uint16_t id() const { return id_; }
    bool isFinished() const { return reader_.remainingLength() == 0; }
    void close() { reader_.finish(); }
    // The header when not yet sent, then one fragment of what the budget
    // leaves; the data bytes sent.
    int32_t sendStep(Mercury::Bundle& bundle, int32_t& budget);
    bool headerSent() const { return headerSent_; }

private:
    uint16_t id_;
    uint8_t sequence_ = 0;
    std::string data_;
    std::string description_;
    MemoryIStream reader_;
    bool headerSent_ = false;
};

// Collects a pass's stream events and reports them afterwards.
struct SendingCallbacks {
    std::vector<uint16_t> started;
    std::vector<std::pair<uint16_t, bool>> ended;

    void trigger(SendingStreamHandler* handler) const;
};

class DataStreamScheduler {
public:
    static constexpr size_t kMaxStreams = 65534;

    // A new stream of data, or none with the reason in error.
    StringDataOStream* createStringStream(uint32_t sizeLimit, std::string data, std::string description,
                                          std::string& error);
    // One pass: each stream in turn, at most one fragment each, while the
    // budget lasts.
    int32_t sendData(Mercury::Bundle& bundle, int32_t& budget, SendingCallbacks& events);
    // Every queued stream ends unfinished.
    void abortAll(SendingCallbacks& events);
    bool empty() const { return streams_.empty(); }
    size_t size() const { return streams_.size(); }

    // The next stream id: 1 to 0xFFFE, around again.
    static uint16_t takeStreamID();
    static void nextStreamID(uint16_t id);

private:
    bool push_back(std::unique_ptr<StringDataOStream> stream);

    std::deque<std::unique_ptr<StringDataOStream>> streams_;
    uint64_t totalBytesSent_ = 0;
};

// Downloads from the server, joined from their pieces in arrival order.
class Downloads {
public:
    // Above this a download, or the total held, is dropped.
    static constexpr size_t kDefaultCap = 64u << 20;

    struct Completed {
        uint16_t id;
        std::string description;
        std::string data;
    };

    void onHeader(BinaryIStream& data);
    // The finished download, if this piece finished one.
    std::optional<Completed> onFragment(BinaryIStream& data);
    void clear();
    size_t size() const { return downloads_.size(); }
    void cap(size_t bytes) { cap_ = bytes; }

private:
    struct Download {
        std::optional<std::string> description;
        std::string data;
        bool final = false;
    };

    std::map<uint16_t, Download> downloads_;
    size_t held_ = 0;
    size_t cap_ = kDefaultCap;
};

} // namespace OV
