#include "pyscript/script_object.h"

#include <Python.h>
#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "script_test_support.h"

namespace {

using Logging::testing::ScopedCapture;
using ScriptTest::run;

PyObject* mainAttribute(const char* name)
{
    return PyObject_GetAttrString(PyImport_AddModule("__main__"), name);
}

TEST(ScriptAsk, LogsAScriptErrorWithItsTracebackAndClearsIt)
{
    ASSERT_EQ(run("def raiser():\n    raise KeyError('x')\n"), "");
    ScopedCapture capture;
    PyObject* result = Script::ask(mainAttribute("raiser"), PyTuple_New(0), "Test::call: ");
    EXPECT_EQ(result, nullptr);
    EXPECT_FALSE(PyErr_Occurred());

    const auto records = capture.records();
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[0].text, "Test::call:  'x' (<type 'exceptions.KeyError'>)\n");
    EXPECT_EQ(records[0].level, Logging::Level::Error);
    EXPECT_EQ(records[0].category, "Script");
    EXPECT_EQ(records[1].text, "Traceback (most recent call last):\n");
    EXPECT_EQ(records.back().text, "KeyError: 'x'\n");
    EXPECT_EQ(records.back().level, Logging::Level::Error);
    EXPECT_EQ(records.back().category, "Script");
}

TEST(ScriptAsk, ReturnsTheResultOfASuccessfulCall)
{
    ASSERT_EQ(run("def add(a, b):\n    return a + b\n"), "");
    ScopedCapture capture;
    PyObject* result = Script::ask(mainAttribute("add"), Py_BuildValue("(ii)", 2, 3), "add: ");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(PyInt_AsLong(result), 5);
    Py_DECREF(result);
    EXPECT_TRUE(capture.records().empty());
}

TEST(ScriptAsk, PrintsAnErrorAlreadyPendingBeforeItCalls)
{
    ASSERT_EQ(run("def quiet():\n    return 1\n"), "");
    ScopedCapture capture;
    PyErr_SetString(PyExc_RuntimeError, "left over");
    PyObject* result = Script::ask(mainAttribute("quiet"), PyTuple_New(0), "quiet: ");
    ASSERT_NE(result, nullptr);
    Py_DECREF(result);
    EXPECT_EQ(capture.matching("RuntimeError: left over").size(), 1u);
    EXPECT_FALSE(PyErr_Occurred());
}

TEST(ScriptAsk, AMissingFunctionMayBeAllowed)
{
    ScopedCapture capture;
    PyErr_SetString(PyExc_AttributeError, "no such function");
    EXPECT_EQ(Script::ask(nullptr, PyTuple_New(0), "optional: ", true), nullptr);
    EXPECT_FALSE(PyErr_Occurred());
    EXPECT_TRUE(capture.records().empty());
}

TEST(ScriptAsk, RefusesNonCallablesNonTuplesAndNulls)
{
    struct Case {
        PyObject* function;
        PyObject* args;
        std::string logged;
    };
    PyObject* nonCallable = PyInt_FromLong(3);
    PyObject* function = PyObject_GetAttrString(PyImport_AddModule("__builtin__"), "len");
    const Case cases[] = {
        {nonCallable, PyTuple_New(0),
         "p:  p: Script call attempted on a non-callable object or  pArgs is not a tuple. "
         "(<type 'exceptions.TypeError'>)\n"},
        {function, Py_BuildValue("[i]", 1),
         "p:  p: Script call attempted on a non-callable object or  pArgs is not a tuple. "
         "(<type 'exceptions.TypeError'>)\n"},
        {nullptr, nullptr,
         "p:  p: Script call attempted with a NULL function or argument pointers:\n\tpFunction is "
         "0x0000000000000000, pArgs is 0x0000000000000000 (<type 'exceptions.ValueError'>)\n"},
    };
    for (const Case& test : cases) {
        ScopedCapture capture;
        EXPECT_EQ(Script::ask(test.function, test.args, "p: "), nullptr);
        EXPECT_FALSE(PyErr_Occurred());
        ASSERT_FALSE(capture.records().empty());
        EXPECT_EQ(capture.records()[0].text, test.logged);
    }
}

TEST(ScriptObjectCalls, CallMethodReportsOrToleratesAMissingMethod)
{
    ASSERT_EQ(run("class Target(object):\n"
                  "    value = 7\n"
                  "    def twice(self, n):\n"
                  "        return 2 * n\n"
                  "target = Target()\n"),
              "");
    const ScriptObject target = ScriptObject::steal(mainAttribute("target"));

    ScriptObject result = target.callMethod("twice", ScriptArgs::steal(Py_BuildValue("(i)", 4)), ScriptErrorPrint());
    ASSERT_TRUE(result);
    EXPECT_EQ(PyInt_AsLong(result.get()), 8);

    {
        ScopedCapture capture;
        EXPECT_FALSE(target.callMethod("absent", ScriptArgs(), ScriptErrorPrint("absent: "), true));
        EXPECT_FALSE(PyErr_Occurred());
        EXPECT_TRUE(capture.records().empty());
    }
    {
        ScopedCapture capture;
        EXPECT_FALSE(target.callMethod("absent", ScriptArgs(), ScriptErrorPrint("Target::absent")));
        EXPECT_FALSE(PyErr_Occurred());
        ASSERT_FALSE(capture.records().empty());
        EXPECT_EQ(capture.records()[0].text, "Target::absent\n");
        EXPECT_EQ(capture.records()[0].category, "Other");
        EXPECT_EQ(capture.matching("AttributeError: 'Target' object has no attribute 'absent'").size(), 1u);
    }
    {
        ScopedCapture capture;
        EXPECT_FALSE(target.callMethod("value", ScriptArgs(), ScriptErrorPrint()));
        EXPECT_EQ(capture.matching("TypeError: Function is not callable").size(), 1u);
    }
}

TEST(ScriptObjectCalls, CallFunctionPassesArgumentsAndKeywords)
{
    ASSERT_EQ(run("def combine(a, b=0):\n    return a * 10 + b\n"), "");
    const ScriptObject combine = ScriptObject::steal(mainAttribute("combine"));
    const ScriptObject keywords = ScriptObject::steal(Py_BuildValue("{s:i}", "b", 3));
    ScriptObject result =
        combine.callFunction(ScriptArgs::steal(Py_BuildValue("(i)", 4)), keywords, ScriptErrorPrint());
    ASSERT_TRUE(result);
    EXPECT_EQ(PyInt_AsLong(result.get()), 43);

    ScopedCapture capture;
    EXPECT_FALSE(ScriptObject().callFunction(ScriptArgs(), ScriptErrorPrint()));
    EXPECT_EQ(capture.matching("TypeError: Function is not callable").size(), 1u);
    EXPECT_FALSE(PyErr_Occurred());
}

} // namespace
