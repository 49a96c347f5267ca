#include "pyscript/py_error_code.h"

#include <Python.h>

#include <array>
#include <unordered_map>

#include "pyscript/init_time_job.h"

namespace OV {

namespace {

constexpr std::array<const char*, 27> kClassNames = {
    "Exception",         "ArithmeticError", "LookupError",       "AssertionError",
    "AttributeError",    "EOFError",        "EnvironmentError",  "FloatingPointError",
    "IOError",           "ImportError",     "IndexError",        "KeyError",
    "KeyboardInterrupt", "MemoryError",     "NameError",         "NotImplementedError",
    "OSError",           "OverflowError",   "ReferenceError",    "RuntimeError",
    "SyntaxError",       "SystemError",     "SystemExit",        "TypeError",
    "ValueError",        "WindowsError",    "ZeroDivisionError",
};

class ErrorCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "PyErrorCodeCategory"; }
    std::string message(int code) const override
    {
        if (code >= 1 && code <= int(kClassNames.size())) {
            return kClassNames[size_t(code - 1)];
        }
        return "UnknownErrorCode";
    }
};

} // namespace

const std::error_category& PyErrorCodeCategory()
{
    static const ErrorCategory category;
    return category;
}

Script::ApiError makePyError(int code, std::string message)
{
    return {std::error_code(code, PyErrorCodeCategory()), std::move(message)};
}

} // namespace OV

namespace Script {

namespace {

// Code to built-in exception class, filled when the interpreter starts.
std::unordered_map<int, PyObject*>& apiErrorTypes()
{
    static std::unordered_map<int, PyObject*> types;
    return types;
}

// The built-in class of each code. The platform has no WindowsError: its
// code raises OSError, the class WindowsError derives from.
class ApiErrorInitJob final : public InitTimeJob {
public:
    ApiErrorInitJob() : InitTimeJob(0) {}

    void init() override
    {
        PyObject* builtins = PyEval_GetBuiltins();
        for (int code = 1; code <= int(OV::kClassNames.size()); ++code) {
            const char* name =
                code == int(OV::PyErrorCode::WindowsError) ? "OSError" : OV::kClassNames[size_t(code - 1)];
            if (PyObject* type = builtins != nullptr ? PyDict_GetItemString(builtins, name) : nullptr) {
                apiErrorTypes()[code] = type;
            }
        }
    }
};

const ApiErrorInitJob apiErrorInitJob;

} // namespace

PyObject* raiseApiError(const ApiError& error)
{
    PyObject* type = PyExc_Exception;
    if (error.code.category() == OV::PyErrorCodeCategory()) {
        const auto found = apiErrorTypes().find(error.code.value());
        if (found != apiErrorTypes().end()) {
            type = found->second;
        }
    }
    PyErr_SetString(type, error.message.c_str());
    return nullptr;
}

} // namespace Script
