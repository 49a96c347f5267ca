#pragma once

// Shared by the network tests: a simulated clock for the whole transport,
// a scripted name lookup and log capture.

#include <arpa/inet.h>
#include <netdb.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cstdmf/tests/scoped_capture.h"
#include "network/address_resolver.h"
#include "network/timestamp.h"
#include "winsync/perf_clock.h"

namespace OV::Mercury {

// Lets test failures print addresses as text.
inline void PrintTo(const Address& address, std::ostream* out)
{
    *out << address.c_str();
}

} // namespace OV::Mercury

namespace OV::Mercury::testing {

using Logging::testing::ScopedCapture;

// Installs a simulated clock as the transport's clock while it lives. It
// starts far from zero, as a real counter does.
class ScopedFakeClock {
public:
    static constexpr int64_t kStart = 1'000'000'000;

    ScopedFakeClock() : clock_(kStart) { previous_ = EventTimeStampProvider::setClock(&clock_); }
    ~ScopedFakeClock() { EventTimeStampProvider::setClock(previous_); }
    ScopedFakeClock(const ScopedFakeClock&) = delete;
    ScopedFakeClock& operator=(const ScopedFakeClock&) = delete;

    void advanceMs(int64_t ms) { clock_.advanceMilliseconds(ms); }
    void advanceMicros(int64_t us) { clock_.advance(us * 10); }
    uint64_t now() { return static_cast<uint64_t>(clock_.counter()); }
    static uint64_t ms(int64_t ms) { return static_cast<uint64_t>(ms) * 10'000; }

private:
    WinSync::SimulatedClock clock_;
    WinSync::Clock* previous_;
};

// Answers name lookups from a table while it lives, recording each request.
class ScopedHostLookup {
public:
    struct Request {
        std::string host;
        int family;
    };

    ScopedHostLookup()
    {
        previous_ = GenericAddressResolver::setHostLookup(
            [this](const char* host, int family, std::vector<HostAnswer>& answers) {
                requests_.push_back({host, family});
                for (const auto& [name, address] : table_) {
                    if (name != host)
                        continue;
                    HostAnswer answer;
                    answer.family = address.storage().ss_family;
                    answer.address = address.storage();
                    if (family == AF_UNSPEC || family == answer.family)
                        answers.push_back(answer);
                }
                return answers.empty() ? failure_ : 0;
            });
    }
    ~ScopedHostLookup() { GenericAddressResolver::setHostLookup(std::move(previous_)); }
    ScopedHostLookup(const ScopedHostLookup&) = delete;
    ScopedHostLookup& operator=(const ScopedHostLookup&) = delete;

    void add(const std::string& host, const Address& address) { table_.emplace_back(host, address); }
    void addFamily(const std::string& host, int family)
    {
        Address other;
        other.storage().ss_family = static_cast<sa_family_t>(family);
        table_.emplace_back(host, other);
    }
    const std::vector<Request>& requests() const { return requests_; }

private:
    std::vector<std::pair<std::string, Address>> table_;
    std::vector<Request> requests_;
    HostLookup previous_;
    int failure_ = EAI_NONAME;
};

// Restores the process-wide family preference after a test.
class ScopedPreference {
public:
    explicit ScopedPreference(AddressFamilyPreference preference) : saved_(addressFamilyPreference)
    {
        addressFamilyPreference = preference;
    }
    ~ScopedPreference() { addressFamilyPreference = saved_; }

private:
    AddressFamilyPreference saved_;
};

inline Address ipv6(const char* text, uint16_t port)
{
    uint8_t bytes[16];
    inet_pton(AF_INET6, text, bytes);
    return Address::ipv6(bytes, port);
}

} // namespace OV::Mercury::testing
