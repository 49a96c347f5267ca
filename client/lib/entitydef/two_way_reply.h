#pragma once

// The reply side of a two-way call: the server's answer resolves the
// script future the caller was given, with the return values or with the
// scripts' error object. Replies arrive on the thread that reads the
// network and are handed over (ReplyHandover, implemented by the server
// message handler) to the main thread, where TwoWayReply runs.

#include <cstdint>
#include <functional>

#include "cstdmf/smart_pointer.h"
#include "entitydef/method_description.h"
#include "pyscript/py_future.h"

class BinaryIStream;

namespace OV {

class ReplyHandover {
public:
    using ReplyCallback = std::function<void(BinaryIStream& reply)>;
    // Called with the name of the network failure's reason code.
    using FailureCallback = std::function<void(const char* reasonName)>;

    virtual ~ReplyHandover() = default;
    // Keeps the reply's bytes and runs the callback with them on the main
    // thread.
    virtual void onReplyMessage(BinaryIStream& reply, ReplyCallback callback) = 0;
    virtual void onReplyException(const char* reasonName, FailureCallback callback) = 0;
};

// Resolves one call's future; runs on the main thread with the interpreter.
class TwoWayReply {
public:
    TwoWayReply(MethodDescription method, SmartPointer<PyFuture> future)
        : method_(std::move(method)), future_(std::move(future))
    {
    }

    // The reply body: the single return value alone, all of them as a
    // tuple, None after an empty <ReturnValues/>, or the error object as
    // the future's failure.
    void operator()(BinaryIStream& reply) const;
    // A network failure: the error object of "OVMercuryError" and the
    // reason's name.
    void fail(const char* reasonName) const;

private:
    void failWith(const ScriptObject& error) const;

    MethodDescription method_;
    SmartPointer<PyFuture> future_;
};

} // namespace OV
