#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "cstdmf/timer_handle.h"
#include "network/address.h"
#include "network/reason.h"

namespace OV::Mercury {

class EventDispatcher;

// Turns a flood of one network error (same reason, same address) into one
// log line at once and at most one summary line every two seconds.
class ErrorReporter final : public TimerHandler {
public:
    explicit ErrorReporter(EventDispatcher& dispatcher);
    ErrorReporter(const ErrorReporter&) = delete;
    ErrorReporter& operator=(const ErrorReporter&) = delete;
    // Reports every pending count, then stops its timer.
    ~ErrorReporter() override;

    void reportError(Reason reason, const Address& address);
    void reportPendingErrors(bool reportAll);

    size_t numRecords() const { return records_.size(); }

private:
    struct Record {
        bool reported = false;
        uint64_t reportedAt = 0;
        uint64_t raisedAt = 0;
        uint32_t pendingCount = 0;
    };
    struct KeyLess {
        bool operator()(const std::pair<Reason, Address>& a, const std::pair<Reason, Address>& b) const
        {
            if (a.first != b.first)
                return a.first < b.first;
            return a.second < b.second;
        }
    };
    using Records = std::map<std::pair<Reason, Address>, Record, KeyLess>;

    void handleTimeout(TimerHandle handle, void* arg) override;
    static void outputErrorString(const Records::value_type& entry, uint64_t now);

    TimerHandle timer_;
    Records records_;
};

} // namespace OV::Mercury
