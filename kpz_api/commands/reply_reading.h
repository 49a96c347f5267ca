#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "kpz_api/command.h"
#include "kpz_api/hresult.h"
#include "kpz_api/kpz_api.h"

// What the senders share when they read a reply into the caller's outputs.
namespace Ipc::Commands {

// The reply as the request's class, or null (a reply of another class counts
// as no reply).
template <class T>
T* replyAs(const std::unique_ptr<Command>& reply)
{
    return dynamic_cast<T*>(reply.get());
}

// A text output and the caller's slot of size units.
struct TextSlot {
    const std::u16string& text;
    char16_t* slot;
    size_t size;
};

// Checks every text against its slot (a text fits when it is shorter), then
// delivers each non-empty one: the slot zero-filled and the text copied in.
// KPZ_E_BUFFER_TOO_SMALL, with nothing delivered, when one does not fit.
KPZResult deliverTexts(std::initializer_list<TextSlot> slots);

// A decimal id text into the caller's id, as wcstoull base 10 reads it; an
// empty text leaves the id as it was.
void deliverId(const std::u16string& digits, uint64_t& id);

// The unsigned decimal digits of a number.
std::u16string decimalText(uint64_t value);

// Whether text is terminated within limit units.
bool terminatedWithin(const char16_t* text, size_t limit);

} // namespace Ipc::Commands
