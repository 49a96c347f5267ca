#include "kpz_api/flag.h"

#include "kpz_api/ipc_errors.h"
#include "kpz_api/private/flag_win32.h"

namespace Ipc {

namespace {

template <class Operation>
auto asFlagError(const char* text, const std::u16string& name, Operation operation)
{
    try {
        return operation();
    } catch (const Err::CodeBasedError<Err::SystemError_t>& system) {
        throw FlagError(system, text + Err::toUtf8(name), static_cast<int32_t>(system.code()));
    }
}

} // namespace

Flag::Flag(const std::u16string& name, bool manualReset, bool initiallySet)
    : m_impl(asFlagError("Failed to create interprocess flag with name = ", name,
                         [&] { return std::make_shared<Private::FlagWin32>(name, manualReset, initiallySet); }))
{
}

std::u16string Flag::name() const
{
    return m_impl->name();
}

void Flag::set()
{
    asFlagError("Failed to set interprocess flag with name = ", m_impl->name(), [&] { m_impl->set(); });
}

bool Flag::isSet()
{
    return asFlagError("Failed to check interprocess flag with name = ", m_impl->name(),
                       [&] { return m_impl->isSet(); });
}

} // namespace Ipc
