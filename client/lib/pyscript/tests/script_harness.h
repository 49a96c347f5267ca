#pragma once

// For the tests of modules above the script core: one interpreter per test
// binary, started before the first test over a script folder of its own and
// stopped after the last, and the small helpers script-facing tests share.
// Header only, so that other test binaries take it without this module's
// own test harness (script_test_support.h).

#include <gtest/gtest.h>

#include <Python.h>

#include <cstring>
#include <memory>
#include <string>

#include "cstdmf/tests/temp_dir.h"
#include "pyscript/script.h"

namespace ScriptHarness {

class InterpreterEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        dir_ = std::make_unique<OVTest::TempDir>();
        dir_->write("scripts/ov_site.py", "");
        ASSERT_TRUE(Script::init({dir_->file("scripts")}, "client"));
    }
    void TearDown() override
    {
        Script::fini();
        dir_.reset();
    }

private:
    std::unique_ptr<OVTest::TempDir> dir_;
};

// The pending script error as "<Type>: <message>", cleared; empty for none.
inline std::string takeError()
{
    if (!PyErr_Occurred()) {
        return {};
    }
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    std::string text = PyExceptionClass_Check(type) ? PyExceptionClass_Name(type) : "?";
    if (const char* dot = std::strrchr(text.c_str(), '.')) {
        text = dot + 1;
    }
    if (PyObject* message = value != nullptr ? PyObject_Str(value) : nullptr) {
        text += std::string(": ") + PyString_AsString(message);
        Py_DECREF(message);
    }
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    PyErr_Clear();
    return text;
}

// Runs statements in __main__: empty, or the error raised.
inline std::string run(const std::string& code)
{
    PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
    PyObject* result = PyRun_String(code.c_str(), Py_file_input, globals, globals);
    if (result == nullptr) {
        return takeError();
    }
    Py_DECREF(result);
    return {};
}

// The repr of an expression evaluated in __main__, or the error raised.
inline std::string eval(const std::string& expression)
{
    PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
    PyObject* result = PyRun_String(expression.c_str(), Py_eval_input, globals, globals);
    if (result == nullptr) {
        return takeError();
    }
    PyObject* text = PyObject_Repr(result);
    Py_DECREF(result);
    std::string repr = PyString_AsString(text);
    Py_DECREF(text);
    return repr;
}

inline int runAllTests(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new InterpreterEnvironment);
    return RUN_ALL_TESTS();
}

} // namespace ScriptHarness
