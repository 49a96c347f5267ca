#include "kpz_api/private/flag_win32.h"

#include <cerrno>
#include <exception>

#include "system/assertion.h"
#include "system/error.h"
#include "winerror/win_error.h"

namespace Ipc::Private {

namespace {

[[noreturn]] void raiseSystemError(uint32_t code)
{
    WinError::setLastError(code);
    Err::makeLastSystemError()->raise();
    std::terminate(); // raise() always throws; a virtual call hides that from the compiler
}

} // namespace

FlagWin32::FlagWin32(std::u16string name, bool manualReset, bool initiallySet) : m_name(std::move(name))
{
    if (const uint32_t error = WinIpc::NamedEvent::create(m_name, manualReset, initiallySet, m_event)) {
        raiseSystemError(error);
    }
}

FlagWin32::~FlagWin32()
{
    if (!m_event) {
        Err::reportAssertion("assert_fatal", "m_event", "private\\flag_win32", __LINE__,
                             "Ipc::Private::FlagWin32::~FlagWin32");
    }
}

void FlagWin32::set()
{
    if (const uint32_t error = m_event->set()) {
        raiseSystemError(error);
    }
}

bool FlagWin32::isSet()
{
    switch (m_event->wait(0)) {
    case WinIpc::NamedEvent::WaitResult::Signalled:
        return true;
    case WinIpc::NamedEvent::WaitResult::Timeout:
        return false;
    case WinIpc::NamedEvent::WaitResult::Failed:
        break;
    }
    raiseSystemError(WinError::fromErrno(errno));
}

} // namespace Ipc::Private
