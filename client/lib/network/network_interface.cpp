#include "network/network_interface.h"

#include "network/event_dispatcher.h"

namespace OV::Mercury {

NetworkInterface::NetworkInterface(EventDispatcher* mainDispatcher)
    : dispatcher_(std::make_unique<EventDispatcher>()),
      interfaceTable_(std::make_unique<InterfaceTable>(*dispatcher_)),
      requestManager_(std::make_unique<RequestManager>(*dispatcher_, isExternal_)),
      sendingStats_(std::make_unique<SendingStats>())
{
    sendingStats_->startTimer(*dispatcher_);
    interfaceTable_->serve(InterfaceElement::REPLY, InterfaceElement::REPLY.id(), requestManager_.get());
    if (mainDispatcher != nullptr) {
        mainDispatcher_ = mainDispatcher;
        mainDispatcher_->attachChild(dispatcher_.get());
    }
}

NetworkInterface::~NetworkInterface()
{
    sendingStats_->stopTimer();
    // Pending requests hear of the shutdown while their timers still exist.
    requestManager_.reset();
    interfaceTable_.reset();
    detach();
}

void NetworkInterface::detach()
{
    if (mainDispatcher_ != nullptr) {
        mainDispatcher_->detachChild(dispatcher_.get());
        mainDispatcher_ = nullptr;
    }
}

} // namespace OV::Mercury
