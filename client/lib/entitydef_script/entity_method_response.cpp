#include "entitydef_script/entity_method_response.h"

#include "cstdmf/log.h"
#include "entitydef/script_data_source.h"
#include "entitydef_script/client_entity_component.h"
#include "network/channel_map.h"
#include "network/network_interface.h"
#include "network/packet_sender.h"
#include "network/udp_bundle.h"
#include "network/udp_channel.h"
#include "pyscript/py_future.h"

namespace OV {

namespace {

constexpr const char* kCategory = "Other";

void writeStatus(MemoryOStream& stream, uint8_t status)
{
    *static_cast<uint8_t*>(stream.reserve(1)) = status;
}

// The values to send for what the script returned: a 1-tuple for one
// declared value, an empty tuple for none, the tuple itself for more;
// empty when more are declared and the result is no tuple.
ScriptObject returnTuple(const MethodDescription& method, const ScriptObject& value)
{
    const size_t declared = method.returnValues().size();
    if (declared == 1) {
        return ScriptObject::steal(PyTuple_Pack(1, value.get()));
    }
    if (declared == 0) {
        return ScriptObject::steal(PyTuple_New(0));
    }
    return PyTuple_Check(value.get()) ? value : ScriptObject();
}

std::string notTupleText(const ScriptObject& value)
{
    return std::string("Invalid return arguments, expecting tuple, got ") + Py_TYPE(value.get())->tp_name + " instead";
}

} // namespace

// --- EntityMethodAutoResponse ---

EntityMethodAutoResponse::EntityMethodAutoResponse(const MethodDescription& method, const MethodReplyContext& context)
    : method_(&method), context_(context), reply_(std::make_unique<MemoryOStream>(64))
{
}

EntityMethodAutoResponse::EntityMethodAutoResponse(EntityMethodAutoResponse&& other) noexcept
    : method_(other.method_), context_(std::exchange(other.context_, MethodReplyContext())),
      reply_(std::move(other.reply_))
{
}

void EntityMethodAutoResponse::setFailure()
{
    writeStatus(*reply_, 1);
}

void EntityMethodAutoResponse::setReturnValues(const ScriptObject& values)
{
    if (!method_->areValidReturnValues(values)) {
        setFailure();
        return;
    }
    ScriptDataSource source(values);
    MemoryOStream scratch(64);
    if (!method_->returnValues().addToStream(source, scratch)) {
        setFailure();
        return;
    }
    writeStatus(*reply_, 0);
    reply_->addBlob(scratch.data(), scratch.size());
}

EntityMethodAutoResponse::~EntityMethodAutoResponse()
{
    if (!reply_ || context_.replyId == MethodReplyContext::kNoReply) {
        return;
    }
    if (reply_->size() == 0) {
        if (!method_->hasReturnValues()) {
            return;
        }
        OV_LOGF(Logging::Level::Error, kCategory,
                "EntityMethodAutoResponse: Result values weren't set for '%s' method\n", method_->name());
        setFailure();
    }
    if (context_.networkInterface == nullptr) {
        return;
    }
    Mercury::NetworkInterface& network = *context_.networkInterface;
    if (Mercury::UDPChannel* channel = network.channelMap().find(context_.replyAddress)) {
        channel->bundle().startReply(int32_t(context_.replyId), Mercury::RELIABLE_DRIVER);
        channel->bundle().addBlob(reply_->data(), reply_->size());
        channel->send();
        return;
    }
    Mercury::UDPBundle bundle;
    bundle.startReply(int32_t(context_.replyId), Mercury::RELIABLE_DRIVER);
    bundle.addBlob(reply_->data(), reply_->size());
    network.packetSender().send(context_.replyAddress, bundle, nullptr);
}

// --- EntityMethodCall ---

ScriptCallResult EntityMethodCall::call(BinaryIStream& stream) const
{
    ScriptObject callable;
    bool skipped = false;
    if (!method_.componentName().empty()) {
        ScriptObject component =
            ScriptObject::steal(PyObject_GetAttrString(entity_.get(), method_.componentName().c_str()));
        if (component && ClientEntityComponent::Check(component.get())) {
            if (ClientEntityComponent::isMethodActive(component.get(), method_.name())) {
                callable = ScriptObject::steal(PyObject_GetAttrString(component.get(), method_.name().c_str()));
            } else {
                skipped = true;
            }
        } else if (component) {
            skipped = true;
        }
    } else {
        callable = ScriptObject::steal(PyObject_GetAttrString(entity_.get(), method_.name().c_str()));
    }
    if (callable) {
        return callScript(callable, method_.createArgsFromStream(stream));
    }
    EntityMethodAutoResponse response(method_, context_);
    response.setFailure();
    if (skipped) {
        return ScriptCallResult::success();
    }
    ScriptErrorPrint().handleError();
    return ScriptCallResult::failure(PyErrorCode::AttributeError, "Script entity method was not found");
}

ScriptCallResult EntityMethodCall::callScript(const ScriptObject& callable, const ScriptObject& args) const
{
    EntityMethodAutoResponse response(method_, context_);
    if (!args) {
        response.setFailure();
        return ScriptCallResult::failure(PyErrorCode::ValueError, "Couldn't stream off method arguments correctly");
    }
    ScriptObject result;
    if (PyCallable_Check(callable.get())) {
        result = ScriptObject::steal(PyObject_Call(callable.get(), args.get(), nullptr));
    } else {
        PyErr_SetString(PyExc_TypeError, "Function is not callable");
    }
    if (!result) {
        PyErrorState error(true);
        error.fetch();
        if (error.value()) {
            response.setFailure();
        }
        error.restore();
        ScriptErrorPrint().handleError();
        return ScriptCallResult::failure(PyErrorCode::Exception, "Call to script entity method failed");
    }
    if (!method_.hasReturnValues()) {
        return ScriptCallResult::success();
    }
    if (PyObject_TypeCheck(result.get(), &PyFuture::s_type_)) {
        auto* async = new PyAsyncResponse(std::move(response));
        ScriptObject holder = ScriptObject::steal(async);
        ScriptObject bound = ScriptObject::steal(PyObject_GetAttrString(holder.get(), "callback"));
        auto& future = *static_cast<PyFuture*>(static_cast<PyObjectPlus*>(result.get()));
        // The future calls back at once when it has completed already; a
        // refusal leaves the response to answer with a failure when it goes.
        if (bound) {
            future.then(bound);
        } else {
            ScriptErrorPrint().handleError();
        }
        return ScriptCallResult::success();
    }
    ScriptObject values = returnTuple(method_, result);
    if (!values) {
        response.setFailure();
        return ScriptCallResult::failure(PyErrorCode::TypeError, notTupleText(result));
    }
    if (!method_.areValidReturnValues(values)) {
        response.setFailure();
        std::string names;
        for (const MethodArgs::Arg& arg : method_.returnValues().args()) {
            names += (names.empty() ? "" : ", ") + arg.name;
        }
        return ScriptCallResult::failure(PyErrorCode::TypeError, "Invalid return arguments, must be tuple of " + names);
    }
    response.setReturnValues(values);
    return ScriptCallResult::success();
}

// --- PyAsyncResponse ---

namespace {

PyObject* asyncCallback(PyObject* self, PyObject* args)
{
    PyObject* future = nullptr;
    if (!PyArg_ParseTuple(args, "O:callback", &future)) {
        return nullptr;
    }
    if (!PyObject_TypeCheck(future, &PyFuture::s_type_)) {
        PyErr_SetString(PyExc_TypeError, "callback() argument must be a future");
        return nullptr;
    }
    static_cast<PyAsyncResponse*>(static_cast<PyObjectPlus*>(self))
        ->callback(*static_cast<PyFuture*>(static_cast<PyObjectPlus*>(future)));
    if (PyErr_Occurred()) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory,
                    "pThis->callback raised a python exception which will not be handled.\n");
        PyErr_Print();
        return nullptr;
    }
    Py_RETURN_NONE;
}

PyMethodDef asyncMethods[] = {
    {"callback", &asyncCallback, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

PyTypeObject PyAsyncResponse::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyAsyncResponse", sizeof(PyAsyncResponse));
    type.tp_methods = asyncMethods;
    return type;
}();

PyAsyncResponse::PyAsyncResponse(EntityMethodAutoResponse response)
    : PyObjectPlus(&s_type_), response_(std::move(response))
{
}

void PyAsyncResponse::callback(PyFuture& future)
{
    ScriptObject value = ScriptObject::steal(future.get());
    if (!value) {
        error_.fetch();
        errback(error_.value());
        return;
    }
    ScriptObject values = returnTuple(response_.method(), value);
    if (!values) {
        OV_LOGF(Logging::Level::Error, kCategory, "%s", notTupleText(value));
        response_.setFailure();
        return;
    }
    response_.setReturnValues(values);
}

void PyAsyncResponse::errback(const ScriptObject& errorValue)
{
    if (!errorValue) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "PyAsyncResponse::errback( %s ): Invalid failure object, could not get 'value' attribute\n",
                response_.method().ownerName() + "." + response_.method().name());
    }
    response_.setFailure();
}

} // namespace OV
