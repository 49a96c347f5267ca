#include "pyscript/py_future.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "pyscript/future.h"
#include "pyscript/py_promise.h"
#include "script_test_support.h"

namespace {

using Logging::testing::ScopedCapture;
using ScriptTest::eval;
using ScriptTest::run;

class ScriptFutureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run("import Orvane\n"
                      "seen = []\n"
                      "def record(future):\n"
                      "    seen.append(future.get())\n"
                      "def caught():\n"
                      "    try:\n"
                      "        raise KeyError('lost')\n"
                      "    except KeyError:\n"
                      "        return sys.exc_info()\n"
                      "import sys\n"),
                  "");
    }
};

TEST_F(ScriptFutureTest, AValueReachesGetAndTheCallback)
{
    ASSERT_EQ(run("p = Orvane.Promise()\nf = p.get_future()\n"), "");
    EXPECT_EQ(eval("f.get()"), "FutureNotReady: Orvane.Future is not currently in a ready state");
    EXPECT_EQ(eval("isinstance(Orvane.FutureNotReady(), Exception)"), "True");
    ASSERT_EQ(run("f.then(record)"), "");
    EXPECT_EQ(eval("f.then(record)"), "ValueError: Callback has already been set");
    ASSERT_EQ(run("p.set_value(5)"), "");
    EXPECT_EQ(eval("(seen, f.get())"), "([5], 5)");
    // Once the callback has run, a new one runs at once.
    ASSERT_EQ(run("f.then(record)"), "");
    EXPECT_EQ(eval("seen"), "[5, 5]");
    EXPECT_EQ(eval("p.set_value(6)"), "ValueError: Promise value or exception has already been set.");
    EXPECT_EQ(eval("p.get_future()"), "Exception: Future has already been retrieved from the promise");
    EXPECT_EQ(eval("f.get()"), "5");
}

TEST_F(ScriptFutureTest, ARefusedSecondValueKeepsNoReference)
{
    ASSERT_EQ(run("p = Orvane.Promise()\np.set_value(1)\nrefused = object()\n"
                  "before = sys.getrefcount(refused)\n"),
              "");
    EXPECT_EQ(eval("p.set_value(refused)"), "ValueError: Promise value or exception has already been set.");
    EXPECT_EQ(eval("sys.getrefcount(refused) - before"), "0");
}

TEST_F(ScriptFutureTest, AFutureRetrievedAfterTheValueIsReady)
{
    ASSERT_EQ(run("p = Orvane.Promise()\np.set_value(None)\nf = p.get_future()\n"), "");
    EXPECT_EQ(eval("f.get()"), "None");
    EXPECT_EQ(eval("type(f).__name__, type(f).__module__"), "('Future', 'Orvane')");
}

TEST_F(ScriptFutureTest, AnExceptionIsRaisedByEveryGet)
{
    ScopedCapture capture;
    ASSERT_EQ(run("p = Orvane.Promise()\nf = p.get_future()\np.set_exception(*caught())\n"), "");
    EXPECT_EQ(eval("f.get()"), "KeyError: 'lost'");
    EXPECT_EQ(eval("f.get()"), "KeyError: 'lost'");
    ASSERT_EQ(run("del f, p"), "");
    EXPECT_TRUE(capture.matching("Unhandled exception").empty());
}

TEST_F(ScriptFutureTest, UnhandledExceptionsAreReported)
{
    {
        ScopedCapture capture;
        ASSERT_EQ(run("p = Orvane.Promise()\np.set_exception(*caught())\ndel p\n"), "");
        const auto records = capture.matching("PyPromiseResult::~PyPromiseResult: Unhandled exception\n");
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, Logging::Level::Error);
        EXPECT_EQ(records[0].category, "Other");
        EXPECT_EQ(capture.matching("KeyError: 'lost'").size(), 1u);
    }
    {
        // The script drops its future first: the report comes with the
        // exception.
        ScopedCapture capture;
        ASSERT_EQ(run("p = Orvane.Promise()\np.get_future()\n"), "");
        EXPECT_TRUE(capture.records().empty());
        ASSERT_EQ(run("p.set_exception(*caught())"), "");
        EXPECT_EQ(capture.matching("PyFuture::~PyFuture: Unhandled exception\n").size(), 1u);
        ASSERT_EQ(run("del p"), "");
    }
    {
        ScopedCapture capture;
        ASSERT_EQ(run("p = Orvane.Promise()\np.set_value(1)\ndel p\n"
                      "q = Orvane.Promise()\nf = q.get_future()\ndel q\n"),
                  "");
        EXPECT_TRUE(capture.records().empty());
        EXPECT_EQ(eval("f.get()"), "FutureNotReady: Orvane.Future is not currently in a ready state");
    }
}

TEST_F(ScriptFutureTest, ACallbackThatRaisesIsReportedAndTheValueStands)
{
    ScopedCapture capture;
    ASSERT_EQ(run("def broken(f):\n    raise RuntimeError('in callback')\n"
                  "p = Orvane.Promise()\nf = p.get_future()\nf.then(broken)\np.set_value(3)\n"),
              "");
    EXPECT_EQ(capture.matching("RuntimeError: in callback").size(), 1u);
    EXPECT_EQ(eval("f.get()"), "3");
}

TEST_F(ScriptFutureTest, RefusesWrongArguments)
{
    ASSERT_EQ(run("p = Orvane.Promise()\nf = p.get_future()\n"), "");
    const std::pair<const char*, const char*> cases[] = {
        {"f.then(None)", "TypeError: () argument 1 must be callable"},
        {"f.then()", "TypeError: then() expects 1 argument of type ScriptObject"},
        {"f.get(1)", "TypeError: get() takes no arguments."},
        {"Orvane.Promise(1)", "TypeError: PyPromise() takes no arguments."},
        {"Orvane.Future()", "TypeError: Orvane.Future() Cannot directly construct objects of this type"},
        {"p.set_exception(1)",
         "TypeError: set_exception() expects 3 arguments of types ScriptObject, ScriptObject, ScriptObject"},
    };
    for (const auto& [expression, error] : cases) {
        EXPECT_EQ(eval(expression), error) << expression;
    }
}

TEST_F(ScriptFutureTest, EngineCodeCompletesFutures)
{
    auto* future = new OV::PyFuture;
    PyModule_AddObject(PyImport_AddModule("__main__"), "engine", future);
    ASSERT_EQ(run("engine.then(record)"), "");
    PyObject* value = PyInt_FromLong(9);
    future->setResult(value);
    Py_DECREF(value);
    EXPECT_EQ(eval("seen"), "[9]");
    EXPECT_EQ(future->then(ScriptObject())->message, "Callback must be callable");
}

TEST(ScriptApiError, RaisesTheClassOfItsCode)
{
    const std::pair<int, const char*> cases[] = {
        {25, "ValueError: text"},
        {28, "Exception: text"},
        {26, "OSError: text"},
        {12, "KeyError: 'text'"},
    };
    for (const auto& [code, error] : cases) {
        EXPECT_EQ(Script::raiseApiError(OV::makePyError(code, "text")), nullptr);
        EXPECT_EQ(ScriptTest::takeError(), error) << code;
    }
    EXPECT_STREQ(OV::PyErrorCodeCategory().name(), "PyErrorCodeCategory");
    EXPECT_EQ(OV::PyErrorCodeCategory().message(26), "WindowsError");
    EXPECT_EQ(OV::PyErrorCodeCategory().message(0), "UnknownErrorCode");
}

TEST(NativeFuture, RunsTheContinuationWhenBothAreThere)
{
    std::vector<int> seen;
    OV::Promise<int> promise;
    OV::Future<int> future = promise.getFuture();
    OV::Future<bool> next = future.then([&seen](OV::Future<int> source) {
        seen.push_back(*source.result());
        return true;
    });
    EXPECT_FALSE(future.valid());
    EXPECT_FALSE(next.isReady());
    promise.setValue(4);
    EXPECT_EQ(seen, std::vector<int>{4});
    ASSERT_TRUE(next.isReady());
    EXPECT_TRUE(*next.result());

    // Value first, continuation later.
    OV::Promise<int> early;
    early.setValue(8);
    early.getFuture().then([&seen](OV::Future<int> source) {
        seen.push_back(*source.result());
        return 0;
    });
    EXPECT_EQ(seen, (std::vector<int>{4, 8}));

    // A promise that dies without a value breaks the state.
    OV::Future<int> orphan;
    {
        OV::Promise<int> dying;
        orphan = dying.getFuture();
    }
    bool ranBroken = false;
    orphan.then([&ranBroken](OV::Future<int> source) {
        ranBroken = source.result() == nullptr;
        return 0;
    });
    EXPECT_TRUE(ranBroken);
}

} // namespace
