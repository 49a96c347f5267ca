#include "network/interface_table.h"

#include "network/event_dispatcher.h"

namespace OV::Mercury {

InterfaceTable::InterfaceTable(EventDispatcher& dispatcher)
    : timer_(dispatcher.addTimer(1000000, this, nullptr, "InterfaceStats"))
{
}

InterfaceTable::~InterfaceTable()
{
    timer_.cancel();
}

void InterfaceTable::serve(const InterfaceElement& element, uint8_t id, InputMessageHandler* handler)
{
    Entry& entry = entries_[id];
    entry.element = element;
    entry.element.id(id);
    entry.element.handler(handler);
    entry.handler = handler;
}

void InterfaceTable::handleTimeout(TimerHandle, void*)
{
    for (Entry& entry : entries_) {
        entry.messages.tick();
        entry.bytes.tick();
    }
}

} // namespace OV::Mercury
