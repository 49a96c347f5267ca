#include "network/reply_message_handler.h"

#include "cstdmf/log.h"

namespace OV::Mercury {

void ReplyMessageHandler::handleShuttingDown(const NubException&, void*)
{
    OV_LOGF(Logging::Level::Info, nullptr,
            "ReplyMessageHandler::handleShuttingDown: Not handled. Possible memory leak.\n");
}

} // namespace OV::Mercury
