#include "network/irregular_channels.h"

#include "cstdmf/log.h"

namespace OV::Mercury {

void IrregularChannels::handleTimeout(TimerHandle, void*)
{
    forEachChannel([&](UDPChannel& channel) {
        if (channel.oldestUnacked() == SEQ_NONE || channel.sendsRegularly()) {
            removeChannel(channel);
            return;
        }
        const SmartPointer<UDPChannel> keepAlive(&channel);
        channel.send();
        if (channel.hasRemoteFailed()) {
            OV_LOGF(Logging::Level::Error, "Network", "IrregularChannels::handleTimeout: Removing dead channel to %s\n",
                    channel.c_str());
            removeChannel(channel);
        }
    });
}

} // namespace OV::Mercury
