#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "system/error.h"
#include "winmodule/module.h"

namespace Ipc {
class CommandProcessor;
}

namespace OverlayClientApi {

// What the overlay module's entry points answer; 0 is success.
enum class Result : uint32_t {
    Ok = 0,
    InvalidArgs = 1,
    InternalError = 2,
    InvalidState = 3,
    IpcError = 4,
    HooksError = 5,
    BlacklistedDLLsDetected = 6,
    NotReady = 7,
    NotImplemented = 8,
    LoadModuleError = 9,
    FunctionNotFound = 10,
    UnknownError = 11,
    Uninitialized = 12,
    Stopped = 13,
};

// The record initializeOverlayEx reads: packed, 34 bytes. The texts behind
// the pointers live only for the call.
#pragma pack(push, 1)
struct InitParams {
    uint32_t version = 4;
    const char* pipeName = nullptr;
    const void* reserved = nullptr;
    const char* logsFolder = nullptr; // UTF-8, never null
    uint8_t reservedByte = 0;
    int32_t graphicsApi = 0;
    uint8_t overlayFlag = 0;
};
#pragma pack(pop)
static_assert(sizeof(InitParams) == 34);

} // namespace OverlayClientApi

namespace ZUC {
namespace OverlayErrors {
struct Base_traits {
    using Parent = Err::Error2;
    static constexpr const char* word = "Overlay";
};
struct InvalidArgs_traits {
    using Parent = Err::GenericError<Base_traits>;
    static constexpr const char* word = "InvalidArgs";
};
struct OverlayDisabled_traits {
    using Parent = Err::GenericError<Base_traits>;
    static constexpr const char* word = "OverlayDisabled";
};
struct Failed_traits {
    using Parent = Err::GenericError<Base_traits>;
    static constexpr const char* word = "Failed";
};
using InvalidArgs = Err::GenericError<InvalidArgs_traits>;
using OverlayDisabled = Err::GenericError<OverlayDisabled_traits>;
using Failed = Err::GenericError<Failed_traits>;
} // namespace OverlayErrors
} // namespace ZUC

namespace Overlay {

namespace ClientApiErrors {
struct Base_traits {
    using Parent = Err::Error2;
    static constexpr const char* word = "OverlayClientApi";
};
struct InvalidArgs_traits {
    using Parent = Err::GenericError<Base_traits>;
    static constexpr const char* word = "InvalidArgs";
};
struct LoadModuleError_traits {
    using Parent = Err::GenericError<Base_traits>;
    static constexpr const char* word = "LoadModuleError";
};
struct FunctionNotFound_traits {
    using Parent = Err::GenericError<Base_traits>;
    static constexpr const char* word = "FunctionNotFound";
};
struct Failed_traits {
    using Parent = Err::GenericError<Base_traits>;
    static constexpr const char* word = "Failed";
};
struct InitializationError_traits {
    using Parent = Err::GenericError<Base_traits>;
    static constexpr const char* word = "InitializationError";
};
struct InitializationErrorNamedArgumentsSet {};
using InvalidArgs = Err::GenericError<InvalidArgs_traits>;
using LoadModuleError = Err::GenericError<LoadModuleError_traits>;
using FunctionNotFound = Err::GenericError<FunctionNotFound_traits>;
using Failed = Err::GenericError<Failed_traits>;
// Carries what initializeOverlayEx answered.
using InitializationError =
    Err::GenericErrorEx<InitializationError_traits, InitializationErrorNamedArgumentsSet, OverlayClientApi::Result>;
} // namespace ClientApiErrors

// "Ok", "InvalidArgs", ... or "Unknown (<value>)".
std::string resultName(OverlayClientApi::Result result);

// The overlay module, loaded, initialised and with its client id read; the
// module is deinitialised and unloaded when this ends.
class ClientApi {
public:
    struct Params {
        std::u16string overlayClientPath;
        std::u16string logsFolder;
        std::string pipeName;
        bool overlayFlag = false;
        int32_t graphicsApi = 0;
    };

    explicit ClientApi(const Params& params);
    ~ClientApi();
    ClientApi(const ClientApi&) = delete;
    ClientApi& operator=(const ClientApi&) = delete;

    uint64_t overlayClientId() const { return m_overlayClientId; }
    OverlayClientApi::Result prepareOverlay() const;

private:
    using InitializeFn = uint32_t (*)(const OverlayClientApi::InitParams*);
    using DeinitializeFn = void (*)();
    using GetClientIdFn = uint32_t (*)(uint64_t*);
    using PrepareFn = uint32_t (*)();

    InitializeFn m_initializeOverlayEx = nullptr;
    DeinitializeFn m_deinitializeOverlay = nullptr;
    GetClientIdFn m_getOverlayClientId = nullptr;
    PrepareFn m_prepareOverlay = nullptr;
    void* m_getOverlayClientState = nullptr; // resolved only
    std::unique_ptr<WinModule::Module> m_module;
    uint64_t m_overlayClientId = 0;
};

} // namespace Overlay

namespace ZUC {

// The game center's in-game overlay in this process: its parameters asked of
// the game center, the module started and the outcome reported back. The
// constructor either succeeds or throws.
class OverlayClient {
public:
    static constexpr const char* kPipeName = "bc7cd87e-88424cf3-pipe";

    OverlayClient(std::shared_ptr<Ipc::CommandProcessor> commandProcessor, const std::u16string& clientFolder);
    ~OverlayClient();

    uint64_t overlayClientId() const;
    OverlayClientApi::Result prepareOverlay() const;

private:
    void report(uint32_t errorCode) const;

    std::shared_ptr<Ipc::CommandProcessor> m_commandProcessor;
    std::u16string m_clientFolder;
    std::unique_ptr<Overlay::ClientApi> m_api;
};

} // namespace ZUC
