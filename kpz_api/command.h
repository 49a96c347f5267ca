#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <cereal/access.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>

namespace Ipc::Targets {
class ITargetProvider;
class ICheckLoginIsEnabledTarget;
class ICompleteAccountTarget;
class IGetAccountAttributeTarget;
class IGetAuthenticationOptionTarget;
class IGetGameInstallationStateTarget;
class IGetGameLanguageTarget;
class IGetHardwareIdTarget;
class IGetLoginInfoTarget;
class IGetZUCLanguageTarget;
class IHighlightRunningGameTarget;
class ILoadHoxToken2Target;
class INotifyGameRestartTarget;
class IOpenPremiumSpectateTarget;
class IOpenStorefrontTarget;
class IPurchaseItemTarget;
class IQueryHoxToken1Target;
class ISaveHoxToken2Target;
class ISendStatEventTarget;
class IUpdateGameTarget;
class IVerifyGameImportedTarget;
class IVerifyIntegrityTarget;
class IVerifyLegalDocsAcceptedTarget;
class IVerifyLoginTarget;
} // namespace Ipc::Targets

namespace Ipc {

class Flag;

// What the library asks of the game center and what it answers: a request
// and its reply are one class, written and read by class name (archive.h).
class Command {
public:
    virtual ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    std::u16string id() const { return m_id; }
    std::shared_ptr<Flag> cancelFlag() const { return m_cancelFlag; }
    bool cancelFlagPrepared() const { return m_cancelFlagPrepared; }

    // Makes a cancellable command's flag, "CommandCancelled" + id, once.
    // Raises Ipc::FlagError when the flag cannot be made.
    void prepareCancelFlag();
    void createCancelFlag();

    virtual void beforeSend() {}
    // The receiving side: runs the command against the peer's targets; the
    // reply fields are complete once the completion handler was invoked.
    virtual void execute(Targets::ITargetProvider& provider) = 0;
    virtual void cancelExecution() {}
    virtual bool isCancellable() const { return false; }
    // A one-line text of the request fields, for logs.
    virtual std::u16string description() const = 0;

    void setOnExecuted(std::function<void()> onExecuted) { m_onExecuted = std::move(onExecuted); }

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(m_id, m_cancelFlagPrepared);
    }

protected:
    Command();

    // Invokes the completion handler; an empty one is skipped when
    // skipWhenEmpty, else it raises std::bad_function_call.
    void executed(bool skipWhenEmpty) const;
    // Reports "assert_fatal" for a missing target; true when it is there.
    static bool targetPresent(bool present, const char* expression, const char* file, uint32_t line,
                              const char* function);

    // Called by the receiving side once the reply fields are filled.
    std::function<void()> m_onExecuted;

private:
    std::u16string m_id;
    std::shared_ptr<Flag> m_cancelFlag;
    bool m_cancelFlagPrepared = false;
};

using CommandList = std::vector<std::unique_ptr<Command>>;

// A new identifier: 32 characters of 0-9 and A-F.
std::u16string newCommandId();

} // namespace Ipc
