#pragma once

#include <cstdint>

namespace OV::Mercury {

// Artificial packet loss and latency for testing a link; all zero (off)
// unless the owner of the interface sets them.
class PacketLossParameters {
public:
    PacketLossParameters();

    void lossRatio(float ratio);
    void minLatency(float seconds);
    void maxLatency(float seconds);

    float lossRatio() const { return lossRatio_; }
    float minLatency() const { return minLatency_; }
    float maxLatency() const { return maxLatency_; }
    int32_t lossPerMillion() const { return lossPerMillion_; }
    int32_t minLatencyMs() const { return minLatencyMs_; }
    int32_t maxLatencyMs() const { return maxLatencyMs_; }

private:
    float lossRatio_ = 0.0f;
    float minLatency_ = 0.0f;
    float maxLatency_ = 0.0f;
    int32_t lossPerMillion_ = 0;
    int32_t minLatencyMs_ = 0;
    int32_t maxLatencyMs_ = 0;
};

} // namespace OV::Mercury
