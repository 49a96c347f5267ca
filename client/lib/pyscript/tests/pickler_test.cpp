#include "pyscript/pickler.h"

#include <Python.h>
#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "pyscript/internal/address_text.h"
#include "script_test_support.h"

namespace {

using ScriptTest::eval;
using ScriptTest::run;

// The pickle of an expression, made by the interpreter.
std::string pickled(const std::string& expression, int protocol = 2)
{
    PyObject* main = PyModule_GetDict(PyImport_AddModule("__main__"));
    const std::string code = "__import__('cPickle').dumps(" + expression + ", " + std::to_string(protocol) + ")";
    PyObject* bytes = PyRun_String(code.c_str(), Py_eval_input, main, main);
    if (bytes == nullptr) {
        ADD_FAILURE() << code << ": " << ScriptTest::takeError();
        return {};
    }
    std::string result(PyString_AS_STRING(bytes), size_t(PyString_GET_SIZE(bytes)));
    Py_DECREF(bytes);
    return result;
}

std::string unpickledRepr(const std::string& data)
{
    PyObject* value = Pickler::unpickle(data);
    PyModule_AddObject(PyImport_AddModule("__main__"), "unpickled", value);
    return eval("unpickled");
}

TEST(Pickler, ReadsPlainValuesAndEngineTypes)
{
    ASSERT_EQ(run("import Math"), "");
    EXPECT_EQ(unpickledRepr(pickled("{'a': [1, 2.5, u'x', (None, True)], 'b': set([3])}")),
              "{'a': [1, 2.5, u'x', (None, True)], 'b': set([3])}");
    EXPECT_EQ(unpickledRepr(pickled("Math.Vector3(1, 2, 3)")), "(1, 2, 3)");
    EXPECT_EQ(unpickledRepr(pickled("{'v': Math.Vector2(1, 2)}", 2)), "{'v': (1, 2)}");
    EXPECT_EQ(unpickledRepr(pickled("[1, 'two']", 0)), "[1, 'two']");
}

TEST(Pickler, BytesThatAreNoPickleBecomeAStandIn)
{
    Logging::testing::ScopedCapture capture;
    const std::string bytes("not\0a pickle", 12);
    PyObject* standIn = Pickler::unpickle(bytes);
    ASSERT_NE(standIn, nullptr);
    EXPECT_STREQ(Py_TYPE(standIn)->tp_name, "FailedUnpickle");
    EXPECT_EQ(Pickler::pickle(ScriptObject::borrow(standIn)), bytes);

    PyObject* text = PyObject_Repr(standIn);
    EXPECT_EQ(std::string(PyString_AsString(text)), "FailedUnpickle at " + Script::addressText(standIn));
    Py_DECREF(text);
    Py_DECREF(standIn);

    const auto failed = capture.matching("Pickler::unpickle: Failed to unpickle. Using stand-in object.\n");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].level, Logging::Level::Debug);
    EXPECT_EQ(failed[0].category, "Script");
    EXPECT_FALSE(PyErr_Occurred());

    PyObject* empty = Pickler::unpickle("");
    EXPECT_EQ(Pickler::pickle(ScriptObject::steal(empty)), "");
    PyModule_AddObject(PyImport_AddModule("__main__"), "standIn", Pickler::unpickle("x"));
    EXPECT_EQ(eval("type(standIn)()"), "TypeError: cannot create 'FailedUnpickle' instances");
}

// Pickles from outside may name only what the engine allows: anything else
// becomes a stand-in, and its code never runs.
TEST(Pickler, RefusesPicklesThatNameAnythingElse)
{
    ASSERT_EQ(run("import os\nran = []\n"
                  "class Trap(object):\n"
                  "    def __reduce__(self):\n"
                  "        return (eval, (\"__import__('__main__').ran.append('trap')\",))\n"),
              "");
    const std::string hostile[] = {
        pickled("Trap()"),
        "cos\nsystem\n(S'true'\ntR.",
        "c__builtin__\neval\n(S'1'\ntR.",
        "ccopy_reg\n_reconstructor\n(c__builtin__\nobject\nc__builtin__\nobject\nNtR.",
    };
    for (const std::string& bytes : hostile) {
        PyObject* value = Pickler::unpickle(bytes);
        EXPECT_STREQ(Py_TYPE(value)->tp_name, "FailedUnpickle");
        EXPECT_EQ(Pickler::pickle(ScriptObject::steal(value)), bytes);
    }
    EXPECT_EQ(eval("ran"), "[]");
}

TEST(Pickler, WritesNothingButStandIns)
{
    Logging::testing::ScopedCapture capture;
    EXPECT_EQ(Pickler::pickle(ScriptObject::steal(PyInt_FromLong(3))), "");
    EXPECT_EQ(Pickler::pickle(ScriptObject::steal(Py_BuildValue("[i]", 3))), "");
    EXPECT_TRUE(capture.records().empty());
    EXPECT_EQ(Pickler::pickle(ScriptObject()), "");
    EXPECT_EQ(capture.matching("Pickler::pickle: attempting to pickle NULL\n").size(), 1u);
}

}  // namespace
