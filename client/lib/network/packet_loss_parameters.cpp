#include "network/packet_loss_parameters.h"

#include "cstdmf/log.h"

namespace OV::Mercury {

PacketLossParameters::PacketLossParameters()
{
    lossRatio(0.0f);
    minLatency(0.0f);
    maxLatency(0.0f);
}

void PacketLossParameters::lossRatio(float ratio)
{
    lossRatio_ = ratio;
    lossPerMillion_ = static_cast<int32_t>(ratio * 1000000.0f);
    if (ratio != 0.0f)
        OV_LOGF(Logging::Level::Info, nullptr, "PacketLossParameters::lossRatio:Loss ratio set to %.2f\n",
                static_cast<double>(ratio));
}

void PacketLossParameters::minLatency(float seconds)
{
    minLatency_ = seconds;
    minLatencyMs_ = static_cast<int32_t>(seconds * 1000.0f);
    if (seconds != 0.0f)
        OV_LOGF(Logging::Level::Info, nullptr,
                "PacketLossParameters::minLatency: Latency enabled. In range from %.3f to %.3f seconds.\n",
                static_cast<double>(minLatency_), static_cast<double>(maxLatency_));
}

void PacketLossParameters::maxLatency(float seconds)
{
    maxLatency_ = seconds;
    maxLatencyMs_ = static_cast<int32_t>(seconds * 1000.0f);
    if (seconds != 0.0f)
        OV_LOGF(Logging::Level::Info, nullptr,
                "PacketLossParameters::maxLatency: Latency enabled. In range from %.3f to %.3f seconds.\n",
                static_cast<double>(minLatency_), static_cast<double>(maxLatency_));
}

} // namespace OV::Mercury
