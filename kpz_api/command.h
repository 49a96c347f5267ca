#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <cereal/access.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>

namespace Ipc {

class Flag;

// What the library asks of the game center and what it answers: a request
// and its reply are one class, written and read by class name (archive.h).
class Command {
public:
    // Pure: only the command classes are made.
    virtual ~Command() = 0;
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
    virtual void cancelExecution() {}
    virtual bool isCancellable() const { return false; }

    template <class Archive>
    void serialize(Archive& ar, std::uint32_t /*version*/)
    {
        ar(m_id, m_cancelFlagPrepared);
    }

protected:
    Command();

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
