#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kpz_api/command.h"

namespace Ipc {

// The content of one pipe message: the signature EA DC, the protocol version
// (uint32) and a command list archive. Failures raise SerializationError.
class Protocol {
public:
    virtual ~Protocol() = default;
    virtual uint32_t version() const = 0;
    // Fewer than 6 bytes decode to an empty list; the header is not checked;
    // bytes after the list are ignored.
    virtual CommandList decode(const std::vector<char>& message) = 0;
    virtual std::vector<char> encode(const CommandList& commands) = 0;
    virtual void writeHeader(std::vector<char>& message);
    virtual void writeMagic(std::vector<char>& message);
    virtual void writeVersion(std::vector<char>& message);
};

class Protocol_v2 final : public Protocol {
public:
    uint32_t version() const override { return 200; }
    CommandList decode(const std::vector<char>& message) override;
    std::vector<char> encode(const CommandList& commands) override;
};

// A codec of the version this library speaks (200).
std::shared_ptr<Protocol> createProtocol();

} // namespace Ipc
