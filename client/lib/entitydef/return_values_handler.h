#pragma once

// The network side of one pending two-way call: the request's reply
// handler hands the reply (or the network failure) to the server message
// handler, which resolves the call's future on the main thread.

#include <memory>

#include "cstdmf/smart_pointer.h"
#include "entitydef/two_way_reply.h"
#include "network/reply_message_handler.h"

namespace OV {

// Created with `new` on the main thread for each call; deletes itself once
// the reply or the failure has been handed over. Shutting down keeps the
// base behaviour: the handler stays and the future is not resolved.
class ReturnValuesHandler final : public Mercury::ReplyMessageHandler {
public:
    ReturnValuesHandler(const MethodDescription& method, ReplyHandover& handover);

    // The call's future, for the script that made the call. Taken once, on
    // the main thread; afterwards only the reply callback keeps it alive.
    SmartPointer<PyFuture> takeFuture() { return std::move(future_); }

    void handleMessage(const Mercury::Address& source, Mercury::MessageHeader& header, BinaryIStream& data,
                       void* arg) override;
    void handleException(const Mercury::NubException& exception, void* arg) override;

private:
    ReplyHandover& handover_;
    std::shared_ptr<const TwoWayReply> reply_;
    SmartPointer<PyFuture> future_;
};

} // namespace OV
