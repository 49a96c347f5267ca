#include "pyscript/py_promise.h"

#include "pyscript/py_wrapper.h"

namespace OV {

namespace {

// Completes a script future with the result of a promise.
class CallbackFunctor {
public:
    explicit CallbackFunctor(PyFuture* future) : future_(ScriptObject::borrow(future)) {}

    bool operator()(Future<PyPromiseResult> source)
    {
        PyPromiseResult* delivered = source.result();
        if (delivered == nullptr) {
            // The promise died without a result: the future stays not ready.
            return false;
        }
        PyPromiseResult result(std::move(*delivered));
        source.reset();
        PyObject* value = result.take();
        static_cast<PyFuture*>(static_cast<PyObjectPlus*>(future_.get()))->setResult(value);
        Py_XDECREF(value);
        return true;
    }

private:
    ScriptObject future_;
};

PyMethodDef promiseMethods[] = {
    {"get_future", Script::asCFunction(&Script::pyMethod<&PyPromise::get_future, "get_future">),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"set_value", Script::asCFunction(&Script::pyMethod<&PyPromise::set_value, "set_value">),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"set_exception", Script::asCFunction(&Script::pyMethod<&PyPromise::set_exception, "set_exception">),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

PyTypeObject PyPromise::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyPromise", sizeof(PyPromise));
    type.tp_methods = promiseMethods;
    type.tp_new = &PyPromise::_pyNew;
    return type;
}();

namespace {

const PyFactoryMethodLink promiseLink("Orvane", "Promise", &PyPromise::s_type_);

} // namespace

PyPromise::PyPromise() : PyObjectPlus(&s_type_) {}

PyObject* PyPromise::_pyNew(PyTypeObject*, PyObject* args, PyObject*)
{
    if (PyTuple_GET_SIZE(args) != 0) {
        return Script::raiseArgumentError("PyPromise", 0, 0, {});
    }
    return new PyPromise;
}

PyObject* PyPromise::get_future()
{
    if (futureRetrieved_) {
        return Script::raiseApiError(
            makePyError(int(PyErrorCode::Exception), "Future has already been retrieved from the promise"));
    }
    futureRetrieved_ = true;
    Future<PyPromiseResult> native = promise_.getFuture();
    auto* future = new PyFuture;
    native.then(CallbackFunctor(future));
    return future;
}

std::optional<Script::ApiError> PyPromise::set_value(ScriptObject value)
{
    return satisfy(PyPromiseResult(ScriptObject(), std::move(value), ScriptObject()));
}

std::optional<Script::ApiError> PyPromise::set_exception(ScriptObject type, ScriptObject value, ScriptObject traceback)
{
    return satisfy(PyPromiseResult(std::move(type), std::move(value), std::move(traceback)));
}

std::optional<Script::ApiError> PyPromise::satisfy(PyPromiseResult result)
{
    if (satisfied_) {
        // The refused result was never the promise's: dropping it is silent.
        // (Taken once: the reference macros evaluate their argument again.)
        PyObject* const refused = result.take();
        Py_XDECREF(refused);
        PyErr_Clear();
        return makePyError(int(PyErrorCode::ValueError), "Promise value or exception has already been set.");
    }
    satisfied_ = true;
    promise_.setValue(std::move(result));
    return std::nullopt;
}

} // namespace OV
