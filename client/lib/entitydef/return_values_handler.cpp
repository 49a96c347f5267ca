#include "entitydef/return_values_handler.h"

#include "pyscript/script_object.h"

namespace OV {

namespace {

SmartPointer<PyFuture> newFuture()
{
    ScriptObject holder = ScriptObject::steal(new PyFuture);
    return SmartPointer<PyFuture>(static_cast<PyFuture*>(static_cast<PyObjectPlus*>(holder.get())));
}

} // namespace

ReturnValuesHandler::ReturnValuesHandler(const MethodDescription& method, ReplyHandover& handover)
    : handover_(handover), future_(newFuture())
{
    reply_ = std::make_shared<const TwoWayReply>(method, future_);
}

void ReturnValuesHandler::handleMessage(const Mercury::Address&, Mercury::MessageHeader&, BinaryIStream& data, void*)
{
    // The callback carries the only reference to the reply, so nothing of
    // the interpreter is released on this thread.
    handover_.onReplyMessage(data, [reply = std::move(reply_)](BinaryIStream& stream) { (*reply)(stream); });
    delete this;
}

void ReturnValuesHandler::handleException(const Mercury::NubException& exception, void*)
{
    handover_.onReplyException(Mercury::reasonToString(exception.reason),
                               [reply = std::move(reply_)](const char* reasonName) { reply->fail(reasonName); });
    delete this;
}

} // namespace OV
