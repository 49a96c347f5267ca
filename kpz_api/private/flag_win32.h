#pragma once

#include <memory>
#include <string>

#include "winipc/named_event.h"

namespace Ipc::Private {

// The event behind an Ipc::Flag. Failures raise the system error of their
// Windows error number (Err::makeSystemError).
class FlagWin32 {
public:
    FlagWin32(std::u16string name, bool manualReset, bool initiallySet);
    ~FlagWin32();
    FlagWin32(const FlagWin32&) = delete;
    FlagWin32& operator=(const FlagWin32&) = delete;

    const std::u16string& name() const { return m_name; }
    void set();
    bool isSet();

private:
    std::u16string m_name;
    std::unique_ptr<WinIpc::NamedEvent> m_event;
};

} // namespace Ipc::Private
