#include "connection/condemned_interfaces.h"

#include <algorithm>

#include "network/event_dispatcher.h"
#include "network/network_interface.h"
#include "network/timestamp.h"

namespace OV {

CondemnedInterfaces::~CondemnedInterfaces()
{
    for (Entry& entry : entries_)
        dispatcher_.detachChild(&entry.networkInterface->dispatcher());
}

void CondemnedInterfaces::add(std::unique_ptr<Mercury::NetworkInterface> networkInterface, uint64_t deadline)
{
    networkInterface->detach();
    dispatcher_.attachChild(&networkInterface->dispatcher());
    entries_.push_back({std::move(networkInterface), deadline});
}

void CondemnedInterfaces::processOnce()
{
    const uint64_t now = Mercury::EventTimeStampProvider::getEventTimestamp();
    std::erase_if(entries_, [&](Entry& entry) {
        if (entry.deadline > now)
            return false;
        dispatcher_.detachChild(&entry.networkInterface->dispatcher());
        return true;
    });
}

} // namespace OV
