#include "pyscript/py_future.h"

#include "cstdmf/log.h"
#include "pyscript/py_module_link.h"
#include "pyscript/py_wrapper.h"
#include "pyscript/script.h"

namespace OV {

namespace {

// Orvane.FutureNotReady, made at interpreter start and kept for the process.
PyObject* futureNotReady = nullptr;

class FutureNotReadyInitJob final : public Script::InitTimeJob {
public:
    FutureNotReadyInitJob() : Script::InitTimeJob(0) {}

    void init() override
    {
        futureNotReady = PyErr_NewException(const_cast<char*>("Orvane.FutureNotReady"), PyExc_Exception, nullptr);
        PyObject* orvane = Script::getOrCreateModule("Orvane");
        if (orvane == nullptr || futureNotReady == nullptr ||
            PyObject_SetAttrString(orvane, "FutureNotReady", futureNotReady) != 0) {
            PyErr_PrintEx(0);
            PyErr_Clear();
        }
        Py_XDECREF(orvane);
    }
};

const FutureNotReadyInitJob futureNotReadyInitJob;

// From scripts, a callback that cannot be called is refused before the
// future sees it.
std::optional<Script::ApiError> thenFromScript(PyFuture& future, Script::Callable callback)
{
    return future.then(std::move(callback.object));
}

PyMethodDef futureMethods[] = {
    {"then", Script::asCFunction(&Script::pyMethod<&thenFromScript, "then">), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"get", Script::asCFunction(&Script::pyMethod<&PyFuture::get, "get">), METH_VARARGS | METH_KEYWORDS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

PyTypeObject PyFuture::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyFuture", sizeof(PyFuture));
    type.tp_methods = futureMethods;
    return type;
}();

namespace {

const PyFactoryMethodLink futureLink("Orvane", "Future", &PyFuture::s_type_);

} // namespace

PyFuture::PyFuture() : PyObjectPlus(&s_type_) {}

PyFuture::~PyFuture()
{
    if (!handled_ && hasException_) {
        details::reportUnhandledException("PyFuture::~PyFuture: Unhandled exception\n", exception_.type(),
                                          exception_.value(), exception_.traceback());
    }
}

void PyFuture::setResult(PyObject* value)
{
    value_ = ScriptObject::borrow(value);
    if (value == nullptr) {
        exception_.fetch();
        hasException_ = true;
    }
    if (callback_) {
        runCallback();
    }
}

void PyFuture::runCallback()
{
    // The callback may drop the last script reference to this future.
    const ScriptObject self = ScriptObject::borrow(this);
    const ScriptObject callback = std::move(callback_);
    callback_ = ScriptObject();
    callback.callFunction(ScriptArgs::steal(PyTuple_Pack(1, static_cast<PyObject*>(this))), ScriptObject(),
                          ScriptErrorPrint());
    handled_ = true;
}

PyObject* PyFuture::get()
{
    if (!isReady()) {
        PyErr_SetString(futureNotReady != nullptr ? futureNotReady : PyExc_Exception,
                        "Orvane.Future is not currently in a ready state");
        return nullptr;
    }
    handled_ = true;
    if (hasException_) {
        exception_.restore();
        return nullptr;
    }
    return value_.newRef();
}

std::optional<Script::ApiError> PyFuture::then(ScriptObject callback)
{
    if (callback_) {
        return makePyError(int(PyErrorCode::ValueError), "Callback has already been set");
    }
    if (!callback || !PyCallable_Check(callback.get())) {
        return makePyError(int(PyErrorCode::ValueError), "Callback must be callable");
    }
    callback_ = std::move(callback);
    if (isReady()) {
        runCallback();
    }
    return std::nullopt;
}

PyPromiseResult::PyPromiseResult(ScriptObject type, ScriptObject value, ScriptObject traceback)
    : type_(std::move(type)), value_(std::move(value)), traceback_(std::move(traceback))
{
}

PyPromiseResult::PyPromiseResult(PyPromiseResult&& other) noexcept
    : type_(std::move(other.type_)), value_(std::move(other.value_)), traceback_(std::move(other.traceback_)),
      handled_(other.handled_)
{
    other.handled_ = true;
}

PyPromiseResult::~PyPromiseResult()
{
    if (!handled_ && type_) {
        details::reportUnhandledException("PyPromiseResult::~PyPromiseResult: Unhandled exception\n", type_, value_,
                                          traceback_);
    }
}

PyObject* PyPromiseResult::take()
{
    handled_ = true;
    if (type_) {
        PyObject* traceback = traceback_ && PyTraceBack_Check(traceback_.get()) ? traceback_.newRef() : nullptr;
        PyErr_Restore(type_.newRef(), value_.newRef(), traceback);
        return nullptr;
    }
    return value_.newRef();
}

namespace details {

void reportUnhandledException(const char* text, const ScriptObject& type, const ScriptObject& value,
                              const ScriptObject& traceback)
{
    PyObject* pendingType = nullptr;
    PyObject* pendingValue = nullptr;
    PyObject* pendingTraceback = nullptr;
    PyErr_Fetch(&pendingType, &pendingValue, &pendingTraceback);

    OV_LOG_TEXT(Logging::Level::Error, "Other", text);
    ScriptObject tracebackModule = ScriptObject::steal(PyImport_ImportModule("traceback"));
    if (!tracebackModule) {
        PyErr_PrintEx(0);
        PyErr_Clear();
    } else {
        const auto orNone = [](const ScriptObject& part) { return part ? part.get() : Py_None; };
        tracebackModule.callMethod("print_exception",
                                   ScriptArgs::steal(PyTuple_Pack(3, orNone(type), orNone(value), orNone(traceback))),
                                   ScriptErrorPrint());
    }

    PyErr_Restore(pendingType, pendingValue, pendingTraceback);
}

} // namespace details

} // namespace OV
