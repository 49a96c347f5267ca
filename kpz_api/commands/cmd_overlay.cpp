#include "kpz_api/commands/cmd_overlay.h"
#include "kpz_api/archive.h"

namespace Ipc::Commands {

const char16_t* graphicsApiText(GetOverlayParams::GraphicsApi api)
{
    switch (api) {
    case GetOverlayParams::GraphicsApi::Unknown:
        return u"Unknown";
    case GetOverlayParams::GraphicsApi::D3D9:
        return u"D3D9";
    case GetOverlayParams::GraphicsApi::D3D10:
        return u"D3D10";
    case GetOverlayParams::GraphicsApi::D3D11:
        return u"D3D11";
    case GetOverlayParams::GraphicsApi::D3D12:
        return u"D3D12";
    }
    return u"???";
}

} // namespace Ipc::Commands

CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::GetOverlayParams, "Ipc::Commands::GetOverlayParams")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::GetOverlayParams)
CEREAL_REGISTER_TYPE_WITH_NAME(Ipc::Commands::ReportOverlayInitResult, "Ipc::Commands::ReportOverlayInitResult")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Ipc::Command, Ipc::Commands::ReportOverlayInitResult)
