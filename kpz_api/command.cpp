#include "kpz_api/command.h"

#include <mutex>
#include <random>

#include "kpz_api/flag.h"
#include "system/assertion.h"

namespace Ipc {

std::u16string newCommandId()
{
    static std::mutex mutex;
    static std::mt19937 engine{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::uniform_int_distribution<int> digit(0, 15);
    std::u16string id(32, u'0');
    std::lock_guard lock(mutex);
    for (char16_t& c : id) {
        c = static_cast<char16_t>(kDigits[digit(engine)]);
    }
    return id;
}

Command::Command() : m_id(newCommandId()) {}

Command::~Command() = default;

void Command::executed(bool skipWhenEmpty) const
{
    if (skipWhenEmpty && !m_onExecuted) {
        return;
    }
    m_onExecuted();
}

bool Command::targetPresent(bool present, const char* expression, const char* file, uint32_t line, const char* function)
{
    if (!present) {
        Err::reportAssertion("assert_fatal", expression, file, line, function);
    }
    return present;
}

void Command::prepareCancelFlag()
{
    if (!isCancellable() || m_cancelFlag) {
        return;
    }
    createCancelFlag();
    m_cancelFlagPrepared = true;
}

void Command::createCancelFlag()
{
    if (isCancellable() && !m_cancelFlag) {
        m_cancelFlag = std::make_shared<Flag>(u"CommandCancelled" + m_id, true, false);
    }
}

} // namespace Ipc
