#pragma once

#include <cstdint>
#include <vector>

namespace OV::Mercury {

class IntrusiveStat;
using StatContainer = std::vector<IntrusiveStat*>*;

// A running total with smoothed rates of change. Each statistic registers
// itself in a container its holder owns; the container exists while at
// least one statistic does.
class IntrusiveStat {
public:
    struct Rate {
        float bias;
        float average = 0.0f;
    };

    explicit IntrusiveStat(StatContainer& holder);
    IntrusiveStat(const IntrusiveStat&) = delete;
    IntrusiveStat& operator=(const IntrusiveStat&) = delete;
    ~IntrusiveStat();

    void add(uint64_t amount) { value_ += amount; }
    uint64_t total() const { return value_; }
    uint64_t previous() const { return previous_; }
    int64_t index() const { return index_; }
    void addRate(float bias) { rates_.push_back(Rate{bias}); }
    const std::vector<Rate>& rates() const { return rates_; }

    // Takes the change since the last update into each rate, per elapsed
    // second (1 for fixed-interval updates).
    void update(double elapsedSeconds);

private:
    StatContainer& holder_;
    int64_t index_ = -1;
    uint64_t value_ = 0;
    uint64_t previous_ = 0;
    std::vector<Rate> rates_;
};

} // namespace OV::Mercury
