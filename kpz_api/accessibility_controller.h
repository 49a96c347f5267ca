#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kpz_api/app_mutex.h"
#include "kpz_api/command_processor.h"
#include "kpz_api/commands/cmd_game_installation.h"
#include "kpz_api/inner_callbacks.h"
#include "kpz_api/kpz_api.h"

namespace ZUC {

// The inner requirement states: one bit each in the state word, named in
// check order.
namespace State {
inline constexpr uint32_t kRunningMarks = 4;
inline constexpr uint32_t kReadyForInteraction = 2;
inline constexpr uint32_t kNoOtherGameRunning = 64;
inline constexpr uint32_t kGameImported = 8;
inline constexpr uint32_t kLoggedIn = 16;
inline constexpr uint32_t kLegalDocsAccepted = 32;
inline constexpr uint32_t kUpdateFinished = 128;
} // namespace State

// A mask with the states each of its states implies.
uint32_t closure(uint32_t mask);

// The API version this library announces ("24.0.1.432").
std::string apiVersionText();

// Sends command synchronously by the library's rule: the send's negative
// result is returned unchanged; reply stays empty when no reply of the
// request's own class came back.
template <class T>
Ipc::HResult sendCommand(Ipc::CommandProcessor& processor, std::unique_ptr<T> command, std::unique_ptr<T>& reply,
                         Ipc::HResult preset = Ipc::kFail)
{
    Ipc::HResult result = preset;
    std::unique_ptr<Ipc::Command> answer = processor.send(std::move(command), result);
    reply.reset();
    if (result >= 0 && dynamic_cast<T*>(answer.get())) {
        reply.reset(static_cast<T*>(answer.release()));
    }
    return result;
}

// The game's installation state: KPZ_E_GAME_NOT_IMPORTED, KPZ_E_UNSPECIFIED
// (no reply or another result) or the send's failure, else info is filled.
KPZResult queryInstallationState(Ipc::CommandProcessor& processor, const std::u16string& gameFolder,
                                 Ipc::Commands::GetGameInstallationState::Info& info);

// Decides whether the game may work with the game center, and acts to get
// there when the caller allows it. prepare, the check sequence and the gate
// run the checks of the derived class; calls must not overlap.
class BaseAccessibilityController {
public:
    virtual ~BaseAccessibilityController() = default;

    KPZResult prepare(const KPZPrepareRequest& request);
    // Runs the checks of the required states in check order; a state whose
    // bit is in mayAct may act.
    KPZResult runChecks(uint32_t required, uint32_t mayAct);
    // Whether an operation needing required may run: Prepare was called, the
    // states were reached, and those outside trusted still hold.
    KPZResult gate(uint32_t required, uint32_t trusted);
    bool prepared() const { return m_state != nullptr; }
    uint32_t state() const { return m_state ? *m_state : 0; }

    virtual void dropRunningMarks() = 0;
    virtual KPZResult checkReadyForInteraction(bool mayAct) = 0;
    virtual KPZResult ensureRunningMarks(bool mayAct) = 0;
    virtual KPZResult checkGameImported(bool mayAct) = 0;
    virtual KPZResult checkLoggedIn(bool mayAct) = 0;
    virtual KPZResult checkLegalDocsAccepted(bool mayAct) = 0;
    virtual KPZResult checkNoOtherGameRunning(bool highlight) = 0;
    virtual KPZResult checkUpdateFinished(bool mayAct) = 0;

private:
    KPZResult runCheck(uint32_t bit, bool mayAct);

    std::shared_ptr<uint32_t> m_state;
};

class AccessibilityController final : public BaseAccessibilityController {
public:
    AccessibilityController(std::shared_ptr<Ipc::CommandProcessor> commandProcessor, const std::u16string& gameFolder,
                            ILogCallback* logCallback);

    void dropRunningMarks() override;
    KPZResult checkReadyForInteraction(bool mayAct) override;
    KPZResult ensureRunningMarks(bool mayAct) override;
    KPZResult checkGameImported(bool mayAct) override;
    KPZResult checkLoggedIn(bool mayAct) override;
    KPZResult checkLegalDocsAccepted(bool mayAct) override;
    KPZResult checkNoOtherGameRunning(bool highlight) override;
    KPZResult checkUpdateFinished(bool mayAct) override;

    // Asks the game center to update the game (also IGameClient::UpdateGame).
    KPZResult requestUpdate();

private:
    struct MutexData {
        std::unique_ptr<Ipc::AppMutex> gameMutex;
        std::unique_ptr<Ipc::AppMutex> runningGamesMutex;
    };

    KPZResult probePipe(bool mayAct);
    KPZResult checkVersion(bool sendStatEvent);
    KPZResult judgeMutex(const std::u16string& name, int32_t promptReason, bool own, bool highlight);

    uint32_t m_gameId;
    std::u16string m_gameFolder;
    bool m_firstConnection = true;
    std::shared_ptr<MutexData> m_mutexData;
    std::shared_ptr<Ipc::CommandProcessor> m_commandProcessor;
    ILogCallback* m_logCallback;
};

} // namespace ZUC
