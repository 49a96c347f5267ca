#pragma once

#include <memory>
#include <string>

namespace Ipc {

namespace Private {
class FlagWin32;
}

// A named event used as a flag: set by one thread or process, tested or
// waited on by another. Failures raise Ipc::FlagError.
class Flag {
public:
    Flag(const std::u16string& name, bool manualReset, bool initiallySet);

    std::u16string name() const;
    void set();
    bool isSet();

private:
    std::shared_ptr<Private::FlagWin32> m_impl;
};

} // namespace Ipc
