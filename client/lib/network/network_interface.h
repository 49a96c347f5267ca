#pragma once

#include <memory>

#include "network/interface_table.h"
#include "network/request_manager.h"
#include "network/sending_stats.h"
#include "cstdmf/timer_handle.h"

namespace OV::Mercury {

class EventDispatcher;

// One link of the client to a server: its own dispatcher (run inside its
// owner's), the table of message handlers and the pending requests. The
// socket, packet sender and receiver and the channel sets join it with the
// UDP channel.
class NetworkInterface final : public TimerHandler {
public:
    explicit NetworkInterface(EventDispatcher* mainDispatcher);
    NetworkInterface(const NetworkInterface&) = delete;
    NetworkInterface& operator=(const NetworkInterface&) = delete;
    ~NetworkInterface() override;

    // Takes the dispatcher out of its owner's.
    void detach();

    EventDispatcher& dispatcher() { return *dispatcher_; }
    EventDispatcher* mainDispatcher() const { return mainDispatcher_; }
    InterfaceTable& interfaceTable() { return *interfaceTable_; }
    RequestManager& requestManager() { return *requestManager_; }
    SendingStats& sendingStats() { return *sendingStats_; }
    bool isExternal() const { return isExternal_; }
    int32_t verbosityLevel() const { return verbosityLevel_; }
    void* extensionData() const { return extensionData_; }
    void extensionData(void* data) { extensionData_ = data; }

private:
    void handleTimeout(TimerHandle, void*) override {}

    bool isExternal_ = true;
    std::unique_ptr<EventDispatcher> dispatcher_;
    int32_t verbosityLevel_ = 2;
    EventDispatcher* mainDispatcher_ = nullptr;
    std::unique_ptr<InterfaceTable> interfaceTable_;
    std::unique_ptr<RequestManager> requestManager_;
    void* extensionData_ = nullptr;
    std::unique_ptr<SendingStats> sendingStats_;
};

} // namespace OV::Mercury
