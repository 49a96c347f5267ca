#include "network/internal/message_dispatch.h"

#include "cstdmf/log.h"
#include "cstdmf/memory_istream.h"
#include "network/address.h"
#include "network/bundle.h"
#include "network/channel.h"
#include "network/interface_table.h"
#include "network/message_header.h"

namespace OV::Mercury {

const char* MessageDispatch::name() const
{
    return channel_ != nullptr ? channel_->c_str() : source_.c_str();
}

InputMessageHandler* MessageDispatch::findHandler(uint8_t id) const
{
    InputMessageHandler* handler = table_.handler(id);
    if (handler == nullptr)
        OV_LOGF(Logging::Level::Error, nullptr, "%s( %s ): Discarding bundle after hitting unhandled message ID %hu\n",
                who_, name(), static_cast<unsigned short>(id));
    return handler;
}

std::optional<InterfaceElement> MessageDispatch::elementFor(uint8_t id, InputMessageHandler& handler,
                                                            std::optional<std::span<const uint8_t>> prefix) const
{
    const InterfaceElement& element = table_.element(id);
    if (element.lengthFormat() != InterfaceElement::LENGTH_FROM_HANDLER)
        return element;
    int32_t size = 0;
    if (prefix) {
        // The prefix is only a look ahead: what the handler leaves of it is
        // read again as the message.
        MemoryIStream stream(prefix->data(), static_cast<int32_t>(prefix->size()));
        size = handler.getMessageStreamSize(networkInterface_, source_, id, stream);
        stream.finish();
    } else {
        size = handler.getMessageStreamSize(networkInterface_, source_, id);
    }
    if (size == InputMessageHandler::kNoStreamSize) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "%s( %s ): Discarding bundle after failure to update length details for message ID %hu\n", who_, name(),
                static_cast<unsigned short>(id));
        return std::nullopt;
    }
    return size < 0 ? InterfaceElement(element.name(), id, InterfaceElement::LENGTH_VARIABLE, -size)
                    : InterfaceElement(element.name(), id, InterfaceElement::LENGTH_FIXED, size);
}

void MessageDispatch::deliver(InputMessageHandler& handler, MessageHeader& header, MemoryIStream& body,
                              const InterfaceElement& element) const
{
    handler.handleMessage(source_, header, body);
    const int32_t left = body.remainingLength();
    if (left <= 0)
        return;
    if (header.id == InterfaceElement::REPLY.id()) {
        OV_LOGF(Logging::Level::Info, nullptr, "%s( %s ): Handler for reply left %d bytes\n", who_, name(), left);
        return;
    }
    OV_LOGF(Logging::Level::Info, nullptr, "%s( %s ): Handler for message %s (ID %hu) left %d bytes\n", who_, name(),
            element.name(), static_cast<unsigned short>(header.id), left);
    body.finish();
}

} // namespace OV::Mercury
