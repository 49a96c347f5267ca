#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace OV {

namespace Mercury {
class EventDispatcher;
class NetworkInterface;
} // namespace Mercury

// Keeps the network interfaces of disconnected server connections running
// until a deadline, so that what they still have in flight (a condemned
// channel's last packets) gets out. Outlives the connections it serves.
class CondemnedInterfaces {
public:
    explicit CondemnedInterfaces(Mercury::EventDispatcher& dispatcher) : dispatcher_(dispatcher) {}
    CondemnedInterfaces(const CondemnedInterfaces&) = delete;
    CondemnedInterfaces& operator=(const CondemnedInterfaces&) = delete;
    ~CondemnedInterfaces();

    // Runs the interface inside this holder's dispatcher until deadline (a
    // time stamp of the transport's clock), then destroys it.
    void add(std::unique_ptr<Mercury::NetworkInterface> networkInterface, uint64_t deadline);
    // Destroys the interfaces past their deadline.
    void processOnce();

    Mercury::EventDispatcher& dispatcher() { return dispatcher_; }
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::unique_ptr<Mercury::NetworkInterface> networkInterface;
        uint64_t deadline;
    };

    Mercury::EventDispatcher& dispatcher_;
    std::vector<Entry> entries_;
};

} // namespace OV
