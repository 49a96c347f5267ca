#include "kpz_api/overlay_client.h"

#include <array>

#include "kpz_api/command_processor.h"
#include "kpz_api/commands/cmd_overlay.h"
#include "kpz_api/discovery.h"
#include "system/text.h"

namespace Overlay {

std::string resultName(OverlayClientApi::Result result)
{
    static constexpr std::array<const char*, 14> kNames = {"Ok",
                                                           "InvalidArgs",
                                                           "InternalError",
                                                           "InvalidState",
                                                           "IpcError",
                                                           "HooksError",
                                                           "BlacklistedDLLsDetected",
                                                           "NotReady",
                                                           "NotImplemented",
                                                           "LoadModuleError",
                                                           "FunctionNotFound",
                                                           "UnknownError",
                                                           "Uninitialized",
                                                           "Stopped"};
    const auto value = static_cast<uint32_t>(result);
    if (value < kNames.size()) {
        return kNames[value];
    }
    return "Unknown (" + std::to_string(value) + ")";
}

namespace {

template <class Fn>
Fn resolve(WinModule::Module& module, const char* name)
{
    void* address = module.entry(name);
    if (!address) {
        throw ClientApiErrors::FunctionNotFound(std::string("Failed to get address of: ") + name);
    }
    return reinterpret_cast<Fn>(address);
}

} // namespace

ClientApi::ClientApi(const Params& params)
{
    if (params.overlayClientPath.empty()) {
        throw ClientApiErrors::InvalidArgs("Overlay client library path is empty");
    }
    // Owning the module from here on unloads it on every failure below.
    m_module = std::make_unique<WinModule::Module>(WinModule::Module::load(Err::toUtf8(params.overlayClientPath)));
    if (!*m_module) {
        m_module.reset();
        throw ClientApiErrors::LoadModuleError("Failed to load overlay client module");
    }
    try {
        m_initializeOverlayEx = resolve<InitializeFn>(*m_module, "initializeOverlayEx");
        m_deinitializeOverlay = resolve<DeinitializeFn>(*m_module, "deinitializeOverlay");
        m_getOverlayClientId = resolve<GetClientIdFn>(*m_module, "getOverlayClientId");
        m_prepareOverlay = resolve<PrepareFn>(*m_module, "prepareOverlay");
        m_getOverlayClientState = resolve<void*>(*m_module, "getOverlayClientState");

        const std::string logsFolder = Err::toUtf8(params.logsFolder);
        OverlayClientApi::InitParams init;
        init.pipeName = params.pipeName.c_str();
        init.logsFolder = logsFolder.c_str();
        init.graphicsApi = params.graphicsApi;
        init.overlayFlag = params.overlayFlag ? 1 : 0;
        const auto initialized = static_cast<OverlayClientApi::Result>(m_initializeOverlayEx(&init));
        if (initialized != OverlayClientApi::Result::Ok) {
            throw ClientApiErrors::InitializationError(
                Err::toUtf8(u"Failed to initialize overlay: " + Text::toUtf16(resultName(initialized))), initialized);
        }
        if (m_getOverlayClientId(&m_overlayClientId) != 0) {
            m_deinitializeOverlay();
            throw ClientApiErrors::Failed("Failed to get OverlayClientId");
        }
    } catch (...) {
        m_module.reset();
        throw;
    }
}

ClientApi::~ClientApi()
{
    if (m_module) {
        m_deinitializeOverlay();
    }
}

OverlayClientApi::Result ClientApi::prepareOverlay() const
{
    return static_cast<OverlayClientApi::Result>(m_prepareOverlay());
}

} // namespace Overlay

namespace ZUC {

namespace {

// The code the game center hears for an error of the module stage.
uint32_t reportedCode(const std::exception_ptr& error)
{
    using namespace Overlay::ClientApiErrors;
    try {
        std::rethrow_exception(error);
    } catch (const InitializationError& e) {
        return static_cast<uint32_t>(e.value());
    } catch (const InvalidArgs&) {
        return static_cast<uint32_t>(OverlayClientApi::Result::InvalidArgs);
    } catch (const LoadModuleError&) {
        return static_cast<uint32_t>(OverlayClientApi::Result::LoadModuleError);
    } catch (const FunctionNotFound&) {
        return static_cast<uint32_t>(OverlayClientApi::Result::FunctionNotFound);
    } catch (...) {
        return static_cast<uint32_t>(OverlayClientApi::Result::UnknownError);
    }
}

} // namespace

OverlayClient::OverlayClient(std::shared_ptr<Ipc::CommandProcessor> commandProcessor,
                             const std::u16string& clientFolder)
    : m_commandProcessor(std::move(commandProcessor)), m_clientFolder(clientFolder)
{
    if (!m_commandProcessor) {
        throw OverlayErrors::InvalidArgs("commandProcessor is null");
    }
    Ipc::HResult status = Ipc::kFail;
    auto reply =
        m_commandProcessor->send(std::make_unique<Ipc::Commands::GetOverlayParams>(clientFolder, true), status);
    auto* params = dynamic_cast<Ipc::Commands::GetOverlayParams*>(reply.get());
    if (status < 0 || !params) {
        throw OverlayErrors::Failed("Failed to get overlay params");
    }
    if (params->overlayClientPath.empty()) {
        throw OverlayErrors::OverlayDisabled("Overlay client library path is empty (overlay disabled)");
    }
    // The thread error mode of the platform has no counterpart here: a module
    // that fails to load only reports it.
    Overlay::ClientApi::Params apiParams;
    apiParams.overlayClientPath = params->overlayClientPath;
    apiParams.logsFolder = KPZ::getKPZLogsPath();
    apiParams.pipeName = kPipeName;
    apiParams.overlayFlag = params->overlayFlag;
    apiParams.graphicsApi = static_cast<int32_t>(params->graphicsApi);
    try {
        m_api = std::make_unique<Overlay::ClientApi>(apiParams);
    } catch (...) {
        report(reportedCode(std::current_exception()));
        throw;
    }
    report(0);
}

OverlayClient::~OverlayClient() = default;

uint64_t OverlayClient::overlayClientId() const
{
    return m_api->overlayClientId();
}

OverlayClientApi::Result OverlayClient::prepareOverlay() const
{
    return m_api->prepareOverlay();
}

void OverlayClient::report(uint32_t errorCode) const
{
    // The report never changes the outcome of the start.
    try {
        auto command =
            std::make_unique<Ipc::Commands::ReportOverlayInitResult>(m_clientFolder, errorCode == 0, errorCode, true);
        command->prepareCancelFlag();
        m_commandProcessor->sendAsync(std::move(command), {});
    } catch (...) {
    }
}

} // namespace ZUC
