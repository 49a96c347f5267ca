#pragma once

// One interpreter per test process for the entity definition tests: the
// environment mounts a resource tree of the test's own (with whatever files
// the test binary asks for), starts the interpreter before the first test
// and stops it after the last.

#include <Python.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "cstdmf/tests/temp_dir.h"
#include "pyscript/script.h"
#include "resmgr/data_section_census.h"
#include "resmgr/ov_resource.h"

namespace EntityDefTest {

// The root of the mounted resource tree while the environment is up.
inline std::string& resourceRoot()
{
    static std::string root;
    return root;
}

class InterpreterEnvironment final : public ::testing::Environment {
public:
    // Resource files (path below the root, content) the tree holds.
    explicit InterpreterEnvironment(std::map<std::string, std::string> files) : files_(std::move(files)) {}

    void SetUp() override
    {
        root_ = std::make_unique<OVTest::TempDir>();
        const std::string root = root_->path().string();
        resourceRoot() = root;
        root_->write("scripts/client_common/ov_site.py", "");
        for (const auto& [path, content] : files_) {
            root_->write(path, content);
        }
        Script::setPathResolver([root](std::string& path) {
            const std::string native = root + "/" + path;
            const Script::FileKind kind = Script::nativeFileKind(native);
            if (kind != Script::FileKind::Absent) {
                path = kind == Script::FileKind::Directory ? native + "/" : native;
            }
            return kind;
        });
        OVResource::init(root, false);
        ASSERT_TRUE(Script::init({root + "/scripts/client_common"}, "client"));
    }

    void TearDown() override
    {
        Script::fini();
        DSCStuff::deleteInstance();
        OVResource::fini();
        root_.reset();
    }

private:
    std::map<std::string, std::string> files_;
    std::unique_ptr<OVTest::TempDir> root_;
};

// The repr of an expression evaluated in __main__, or "<Type>: <message>"
// of its error (cleared).
inline std::string eval(const std::string& expression)
{
    PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
    PyObject* result = PyRun_String(expression.c_str(), Py_eval_input, globals, globals);
    if (result == nullptr) {
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);
        PyErr_NormalizeException(&type, &value, &traceback);
        std::string text = type != nullptr ? PyExceptionClass_Name(type) : "?";
        if (text.rfind("exceptions.", 0) == 0) {
            text.erase(0, 11);
        }
        if (PyObject* message = value != nullptr ? PyObject_Str(value) : nullptr) {
            text += std::string(": ") + PyString_AsString(message);
            Py_DECREF(message);
        }
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
        return text;
    }
    PyObject* text = PyObject_Repr(result);
    Py_DECREF(result);
    std::string repr = PyString_AsString(text);
    Py_DECREF(text);
    return repr;
}

// The value of an expression (a new holder); empty, with a test failure,
// when it raises.
inline ScriptObject value(const std::string& expression)
{
    ScriptObject result = ScriptObject::steal(Script::runString(expression.c_str()));
    if (!result) {
        PyErr_Clear();
        ADD_FAILURE() << "cannot evaluate " << expression;
    }
    return result;
}

inline std::string repr(const ScriptObject& object)
{
    if (!object) {
        return "<empty>";
    }
    PyObject* text = PyObject_Repr(object.get());
    std::string result = text != nullptr ? PyString_AsString(text) : "<repr failed>";
    Py_XDECREF(text);
    return result;
}

} // namespace EntityDefTest
