#include "assetpipeline/asset_pipe.h"

#include "cstdmf/log.h"

namespace ZU::AssetPipe {

std::string ClientRequest::getDescription() const
{
    switch (type) {
    case ClientMessageType::AssetRequest:
        return name;
    case ClientMessageType::Lock:
        return ":Lock";
    case ClientMessageType::Unlock:
        return ":Unlock";
    case ClientMessageType::Ready:
        return ":Ready";
    case ClientMessageType::Identify:
        return ":Identify";
    }
    OV_LOGF(Logging::Level::Critical, nullptr,
            "ZU::AssetPipe::ClientRequest::getDescription: Unhandled AssetPipe::ClientMessageType %d\n",
            static_cast<int32_t>(type));
    return ":Unknown";
}

} // namespace ZU::AssetPipe
