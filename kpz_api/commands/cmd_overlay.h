#pragma once

#include <cstdint>
#include <string>

#include "kpz_api/command.h"

namespace Ipc::Commands {

// Where the overlay module is and how to start it.
class GetOverlayParams final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    enum class GraphicsApi : int32_t { Unknown = 0, D3D9 = 1, D3D10 = 2, D3D11 = 4, D3D12 = 8 };

    GetOverlayParams() = default;
    GetOverlayParams(std::u16string clientAppDirectory, bool x64client)
        : clientAppDirectory(std::move(clientAppDirectory)), x64client(x64client)
    {
    }

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t classVersion)
    {
        ar(cereal::base_class<Command>(this), clientAppDirectory, x64client, overlayClientPath);
        if (classVersion >= 2) {
            ar(graphicsApi);
        }
        if (classVersion >= 3) {
            ar(overlayFlag);
        }
    }

    std::u16string clientAppDirectory;
    bool x64client = false;
    std::u16string overlayClientPath; // empty: the overlay is disabled
    GraphicsApi graphicsApi = GraphicsApi::Unknown;
    bool overlayFlag = false;
};

// The name a graphics API value prints as; "???" for a value without one.
const char16_t* graphicsApiText(GetOverlayParams::GraphicsApi api);

// Whether starting the overlay module succeeded; sent without waiting.
class ReportOverlayInitResult final : public Command {
public:
    void execute(Targets::ITargetProvider& provider) override;
    std::u16string description() const override;
    ReportOverlayInitResult() = default;
    ReportOverlayInitResult(std::u16string clientAppDirectory, bool initResult, uint32_t errorCode, bool x64Client)
        : clientAppDirectory(std::move(clientAppDirectory)), initResult(initResult), errorCode(errorCode),
          x64Client(x64Client)
    {
    }

    bool isCancellable() const override { return true; }

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(cereal::base_class<Command>(this), clientAppDirectory, initResult, errorCode, x64Client);
    }

    std::u16string clientAppDirectory;
    bool initResult = true;
    uint32_t errorCode = 0;
    bool x64Client = false;
};

} // namespace Ipc::Commands

CEREAL_CLASS_VERSION(Ipc::Commands::GetOverlayParams, 3)
CEREAL_CLASS_VERSION(Ipc::Commands::ReportOverlayInitResult, 1)
