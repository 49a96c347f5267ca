#pragma once

// Holders of script objects and the guarded calls from native code into
// scripts. A script error never escapes a guarded call: it is logged with the
// caller's context, its traceback printed (and so logged through the script
// output), and cleared.
//
// Everything here runs on the thread that holds the interpreter.

#include <utility>

struct _object;
typedef _object PyObject;

// The standard error policy of guarded calls: logs its message (when it has
// one), then prints and clears the pending script error.
class ScriptErrorPrint {
public:
    explicit ScriptErrorPrint(const char* message = nullptr) : message_(message) {}

    const char* message() const { return message_; }
    void handleError() const;

private:
    const char* message_;
};

class ScriptArgs;

// Owns one reference to a script object, or none.
class ScriptObject {
public:
    ScriptObject() = default;
    ScriptObject(const ScriptObject& other);
    ScriptObject(ScriptObject&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ScriptObject& operator=(ScriptObject other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    ~ScriptObject();

    // Takes over a new reference (null allowed).
    static ScriptObject steal(PyObject* object)
    {
        ScriptObject result;
        result.object_ = object;
        return result;
    }
    // Adds a reference of its own to a borrowed object (null allowed).
    static ScriptObject borrow(PyObject* object);

    PyObject* get() const { return object_; }
    // A new reference for the caller; the holder keeps its own.
    PyObject* newRef() const;
    // Hands the holder's reference to the caller and empties the holder.
    PyObject* release() { return std::exchange(object_, nullptr); }
    void reset();
    explicit operator bool() const { return object_ != nullptr; }

    // Calls the method `name` of the held object with `args` (no arguments
    // when empty). A missing method goes to the policy unless allowMissing;
    // a failed call goes to the policy. Empty on any failure.
    ScriptObject callMethod(const char* name, const ScriptArgs& args, const ScriptErrorPrint& policy,
                            bool allowMissing = false) const;
    // Calls the held object with `args` (no arguments when empty) and the
    // keyword dictionary `kwargs` (none when empty). Empty on failure, which
    // goes to the policy.
    ScriptObject callFunction(const ScriptArgs& args, const ScriptObject& kwargs, const ScriptErrorPrint& policy) const;
    ScriptObject callFunction(const ScriptArgs& args, const ScriptErrorPrint& policy) const;

protected:
    PyObject* object_ = nullptr;
};

// Owns one argument tuple, or none (no arguments).
class ScriptArgs : public ScriptObject {
public:
    ScriptArgs() = default;
    static ScriptArgs steal(PyObject* tuple)
    {
        ScriptArgs result;
        result.object_ = tuple;
        return result;
    }
    // The shared empty tuple.
    static ScriptArgs none();
};

namespace Script {

// Calls `function` with the tuple `args`; both new references, consumed in
// every case. A failure is logged at ERROR as "<errorPrefix> <error>" with
// its traceback, and cleared; the result is then null. A null function with
// arguments and allowNullFunction set returns null silently.
PyObject* ask(PyObject* function, PyObject* args, const char* errorPrefix = "", bool allowNullFunction = false);

} // namespace Script
