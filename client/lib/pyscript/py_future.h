#pragma once

// Orvane.Future: a result that arrives later, once, as a value or as an
// exception. Scripts ask for it with get() or hand over one callback with
// then(callback), which is called with the future when the result is there.
// Engine code creates futures not ready and completes them with setResult.

#include <optional>

#include "pyscript/py_error_code.h"
#include "pyscript/py_error_state.h"
#include "pyscript/py_object_plus.h"

namespace OV {

class PyFuture final : public PyObjectPlus {
public:
    PyFuture();
    ~PyFuture() override;

    // Completes the future with `value` (borrowed); null means it fails with
    // the pending script error. Runs the stored callback, if any.
    void setResult(PyObject* value);

    // The value (a new reference), or null with the stored exception or
    // Orvane.FutureNotReady raised.
    PyObject* get();
    // Stores `callback`, called at once when the future is ready.
    std::optional<Script::ApiError> then(ScriptObject callback);

    bool isReady() const { return value_ || hasException_; }

    static PyTypeObject s_type_;

private:
    void runCallback();

    ScriptObject callback_;
    ScriptObject value_;
    PyErrorState exception_{true};
    bool hasException_ = false;
    bool handled_ = false;
};

// What a script promise delivers: a value, or an exception (type, value,
// traceback). An exception that no script ever received is reported when
// the result is destroyed.
class PyPromiseResult {
public:
    PyPromiseResult() = default;
    PyPromiseResult(ScriptObject type, ScriptObject value, ScriptObject traceback);
    // The moved-from result stays behind empty and handled.
    PyPromiseResult(PyPromiseResult&& other) noexcept;
    PyPromiseResult& operator=(PyPromiseResult&&) = delete;
    ~PyPromiseResult();

    // The value (a new reference), or null with the exception pending.
    PyObject* take();

private:
    ScriptObject type_;
    ScriptObject value_;
    ScriptObject traceback_;
    bool handled_ = false;
};

namespace details {

// Logs `text` at ERROR and prints the exception's traceback, leaving any
// pending script error as it was.
void reportUnhandledException(const char* text, const ScriptObject& type, const ScriptObject& value,
                              const ScriptObject& traceback);

} // namespace details

} // namespace OV
