#pragma once

// A call of a client method from the server: the callable is found on the
// entity (or its component), the arguments are read and the script is
// called. A two-way call is answered exactly once: EntityMethodAutoResponse
// sends its reply when it is destroyed, and a script that returns a future
// hands the response to a PyAsyncResponse that answers when the future
// completes (or with a failure when the response is collected first).

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

#include "cstdmf/memory_ostream.h"
#include "entitydef/method_description.h"
#include "network/address.h"
#include "pyscript/py_error_code.h"
#include "pyscript/py_error_state.h"
#include "pyscript/py_object_plus.h"

namespace OV {

namespace Mercury {
class NetworkInterface;
}

class PyFuture;

// Where and whether to answer a call.
struct MethodReplyContext {
    static constexpr uint32_t kNoReply = 0xFFFFFFFF;

    uint32_t replyId = kNoReply;
    Mercury::Address replyAddress;
    Mercury::NetworkInterface* networkInterface = nullptr;
};

struct ScriptCallResult {
    bool failed = false;
    std::error_code code;
    std::string message;

    static ScriptCallResult success() { return {}; }
    static ScriptCallResult failure(PyErrorCode code, std::string message)
    {
        return {true, std::error_code(int(code), PyErrorCodeCategory()), std::move(message)};
    }
};

// The reply of one call, sent from the destructor: status 0 and the return
// values, or status 1.
class EntityMethodAutoResponse {
public:
    EntityMethodAutoResponse(const MethodDescription& method, const MethodReplyContext& context);
    EntityMethodAutoResponse(EntityMethodAutoResponse&& other) noexcept;
    EntityMethodAutoResponse(const EntityMethodAutoResponse&) = delete;
    EntityMethodAutoResponse& operator=(const EntityMethodAutoResponse&) = delete;
    EntityMethodAutoResponse& operator=(EntityMethodAutoResponse&&) = delete;
    ~EntityMethodAutoResponse();

    // Status 0 and the values when they fit the return values, else status 1.
    void setReturnValues(const ScriptObject& values);
    void setFailure();

    const MethodDescription& method() const { return *method_; }

private:
    const MethodDescription* method_;
    MethodReplyContext context_;
    std::unique_ptr<MemoryOStream> reply_;
};

class EntityMethodCall {
public:
    // `entity` is None for multicast calls.
    EntityMethodCall(const MethodDescription& method, const MethodReplyContext& context, ScriptObject entity)
        : method_(method), context_(context), entity_(std::move(entity))
    {
    }

    ScriptCallResult call(BinaryIStream& stream) const;
    // `args` is empty when the arguments could not be read.
    ScriptCallResult callScript(const ScriptObject& callable, const ScriptObject& args) const;

private:
    const MethodDescription& method_;
    MethodReplyContext context_;
    ScriptObject entity_;
};

// Waits for the future a two-way method returned and answers with its
// outcome; the reply leaves when the last reference goes.
class PyAsyncResponse final : public PyObjectPlus {
public:
    explicit PyAsyncResponse(EntityMethodAutoResponse response);

    void callback(PyFuture& future);
    void errback(const ScriptObject& errorValue);

    static PyTypeObject s_type_;

private:
    EntityMethodAutoResponse response_;
    PyErrorState error_{true};
};

} // namespace OV
