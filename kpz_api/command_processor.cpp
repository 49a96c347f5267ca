#include "kpz_api/command_processor.h"

#include <vector>

#include "kpz_api/flag.h"
#include "kpz_api/ipc_errors.h"
#include "kpz_api/kpz_api.h"
#include "kpz_api/messenger.h"
#include "kpz_api/protocol.h"
#include "winerror/win_error.h"

namespace Ipc {

namespace {

// The flag's verdict: E_ABORT when set. A flag that cannot be tested ends the
// command with the flag's error rather than the process.
bool flagStops(const std::shared_ptr<Flag>& flag, HResult& result)
{
    if (!flag) {
        return false;
    }
    try {
        if (flag->isSet()) {
            result = kAbort;
            return true;
        }
        return false;
    } catch (const FlagError& e) {
        result = WinError::hresultFromWin32(static_cast<uint32_t>(e.value()));
        return true;
    }
}

} // namespace

CommandProcessor::CommandProcessor(std::u16string pipeName, WinSync::Clock& clock)
    : m_pipeName(std::move(pipeName)), m_clock(clock)
{
}

CommandProcessor::~CommandProcessor()
{
    std::vector<std::shared_ptr<std::thread>> workers;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [id, entry] : m_pending) {
            if (!entry.worker) {
                continue;
            }
            const std::shared_ptr<Flag>& flag = entry.command ? entry.command->cancelFlag() : entry.cancelFlag;
            bool woken = false;
            if (flag) {
                try {
                    flag->set();
                    woken = true;
                } catch (const FlagError&) {
                    // Handled below: the connection is ended instead.
                }
            }
            if (!woken && entry.messenger) {
                entry.messenger->shutdown();
            }
            workers.push_back(std::move(entry.worker));
            entry.state = PendingState::Abandoned;
        }
    }
    for (const auto& worker : workers) {
        worker->join();
    }
}

std::unique_ptr<Command> CommandProcessor::send(std::unique_ptr<Command> command, HResult& result)
{
    Reply reply{nullptr, kOk};
    result = dispatch(std::move(command), true, {}, &reply);
    return std::move(reply.first);
}

void CommandProcessor::sendAsync(std::unique_ptr<Command> command, ResultCallback onResult)
{
    dispatch(std::move(command), false, std::move(onResult), nullptr);
}

HResult CommandProcessor::dispatch(std::unique_ptr<Command> command, bool synchronous, ResultCallback onResult,
                                   Reply* reply)
{
    if (!command) {
        if (!synchronous && onResult) {
            onResult(nullptr, kInvalidArg);
        }
        return kInvalidArg;
    }
    if (!synchronous && !command->cancelFlagPrepared()) {
        command.reset();
        if (onResult) {
            onResult(nullptr, kInvalidArg);
        }
        return kInvalidArg;
    }
    const std::u16string id = command->id();
    {
        std::lock_guard lock(m_mutex);
        PendingCommand entry;
        entry.cancelFlag = command->cancelFlag();
        m_pending.insert_or_assign(id, std::move(entry));
    }
    if (synchronous) {
        *reply = transact(std::move(command));
        remove(id);
        return reply->second;
    }
    std::lock_guard lock(m_mutex);
    const auto it = m_pending.find(id);
    if (it == m_pending.end()) {
        return KPZ_E_INTERNAL;
    }
    it->second.worker =
        std::make_shared<std::thread>(&CommandProcessor::runWorker, this, std::move(command), std::move(onResult));
    return kOk;
}

void CommandProcessor::runWorker(std::unique_ptr<Command> command, ResultCallback onResult)
{
    const std::u16string id = command->id();
    Reply reply = transact(std::move(command));
    bool abandoned = false;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_pending.find(id);
        abandoned = it != m_pending.end() && it->second.state == PendingState::Abandoned;
    }
    if (!abandoned && onResult) {
        onResult(std::move(reply.first), reply.second);
    }
    remove(id);
}

CommandProcessor::Reply CommandProcessor::transact(std::unique_ptr<Command> command)
{
    if (!command) {
        return {nullptr, kInvalidArg};
    }
    const std::u16string id = command->id();
    const HResult sent = transmit(std::move(command));
    if (sent < 0) {
        return {nullptr, sent};
    }
    return awaitReply(id);
}

HResult CommandProcessor::transmit(std::unique_ptr<Command> command)
{
    const std::shared_ptr<Flag> flag = command->cancelFlag();
    const std::u16string id = command->id();
    HResult result = kOk;
    if (flagStops(flag, result)) {
        return result;
    }
    auto messenger = std::make_shared<Messenger>(m_pipeName, m_clock);
    bool exists = false;
    bool busy = false;
    bool denied = false;
    result = messenger->connect(exists, busy, denied);
    if (result < 0) {
        if (!busy) {
            return result;
        }
        if (flagStops(flag, result)) {
            return result;
        }
        result = messenger->waitForConnection(kConnectTimeoutMs, [&](HResult& stop) { return flagStops(flag, stop); });
        if (result < 0) {
            return result;
        }
    }
    CommandList list;
    list.push_back(std::move(command));
    try {
        list.front()->beforeSend();
    } catch (...) {
        const HResult last = WinError::hresultFromWin32(WinError::lastError());
        return last < 0 ? last : kFail;
    }
    if (flagStops(flag, result)) {
        return result;
    }
    std::shared_ptr<Protocol> protocol = createProtocol();
    std::vector<char> message;
    try {
        message = protocol->encode(list);
    } catch (const ProtocolError&) {
        return KPZ_E_SERIALIZATION;
    }
    if (flagStops(flag, result)) {
        return result;
    }
    uint32_t written = 0;
    result = messenger->write(message.data(), static_cast<uint32_t>(message.size()), written, kWriteTimeoutMs);
    if (result < 0) {
        return result;
    }
    if (flagStops(flag, result)) {
        return result;
    }
    std::lock_guard lock(m_mutex);
    const auto it = m_pending.find(id);
    if (it == m_pending.end()) {
        return KPZ_E_INTERNAL;
    }
    if (it->second.state == PendingState::Abandoned) {
        return kAbort; // the processor is going; no one would wake the read
    }
    it->second.messenger = std::move(messenger);
    it->second.protocol = std::move(protocol);
    it->second.command = std::move(list.front());
    return kOk;
}

CommandProcessor::Reply CommandProcessor::awaitReply(const std::u16string& id)
{
    std::shared_ptr<Messenger> messenger;
    std::shared_ptr<Protocol> protocol;
    std::shared_ptr<Flag> flag;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_pending.find(id);
        if (it == m_pending.end()) {
            return {nullptr, KPZ_E_INTERNAL};
        }
        messenger = it->second.messenger;
        protocol = it->second.protocol;
        flag = it->second.cancelFlag;
    }
    std::vector<char> buffer(kReplyBufferSize, 0);
    uint32_t bytesRead = 0;
    HResult result = messenger->read(buffer.data(), kReplyBufferSize, bytesRead, 0xFFFFFFFF, flag);
    if (result < 0) {
        return {nullptr, result};
    }
    CommandList replies;
    try {
        replies = protocol->decode(buffer);
    } catch (const ProtocolError&) {
        return {nullptr, KPZ_E_SERIALIZATION};
    }
    if (flagStops(flag, result)) {
        return {nullptr, result};
    }
    if (replies.empty()) {
        return {nullptr, kFail};
    }
    return {std::move(replies.front()), kOk};
}

void CommandProcessor::remove(const std::u16string& id)
{
    PendingCommand erased;
    std::lock_guard lock(m_mutex);
    const auto it = m_pending.find(id);
    if (it == m_pending.end()) {
        return;
    }
    if (it->second.worker && it->second.worker->get_id() == std::this_thread::get_id()) {
        it->second.worker->detach();
    }
    erased = std::move(it->second);
    m_pending.erase(it);
}

HResult CommandProcessor::cancel(const std::u16string& commandId)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_pending.find(commandId);
    if (it == m_pending.end()) {
        return kOk;
    }
    PendingCommand& entry = it->second;
    try {
        if (entry.command) {
            if (entry.command->isCancellable() && entry.command->cancelFlagPrepared()) {
                entry.command->cancelFlag()->set();
            }
        } else if (entry.cancelFlag) {
            entry.cancelFlag->set();
        } else {
            return KPZ_E_INTERNAL;
        }
    } catch (const FlagError& e) {
        return WinError::hresultFromWin32(static_cast<uint32_t>(e.value()));
    }
    entry.state = PendingState::CancelRequested;
    return kOk;
}

} // namespace Ipc
