#pragma once

// Errors that native code reports to scripts: a code of the category
// PyErrorCodeCategory (each code stands for one built-in script exception
// class) and a message. Script::raiseApiError raises the class registered
// for the code at interpreter start.

#include <string>
#include <system_error>

#include "pyscript/script_object.h"

namespace OV {

enum class PyErrorCode : int {
    Exception = 1,
    ArithmeticError,
    LookupError,
    AssertionError,
    AttributeError,
    EOFError,
    EnvironmentError,
    FloatingPointError,
    IOError,
    ImportError,
    IndexError,
    KeyError,
    KeyboardInterrupt,
    MemoryError,
    NameError,
    NotImplementedError,
    OSError,
    OverflowError,
    ReferenceError,
    RuntimeError,
    SyntaxError,
    SystemError,
    SystemExit,
    TypeError,
    ValueError,
    WindowsError,
    ZeroDivisionError,
};

// Named "PyErrorCodeCategory"; the message of a code is the name of its
// script exception class ("UnknownErrorCode" outside 1..27).
const std::error_category& PyErrorCodeCategory();

} // namespace OV

namespace Script {

struct ApiError {
    std::error_code code;
    std::string message;
};

// Raises `error` as the script exception class registered for its code
// (Exception when there is none) with its message; returns null.
PyObject* raiseApiError(const ApiError& error);

} // namespace Script

namespace OV {

Script::ApiError makePyError(int code, std::string message);

} // namespace OV
