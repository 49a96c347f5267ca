#include "pyscript/py_callback.h"

#include <Python.h>

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "script_test_support.h"

namespace {

using Logging::testing::ScopedCapture;
using ScriptTest::eval;
using ScriptTest::run;

class ScriptCallbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Whatever earlier tests left queued runs now.
        ScriptTest::now() += 1e6;
        ScriptTest::runFrame();
        ASSERT_EQ(run("import Orvane\n"
                      "ran = []\n"
                      "def note(tag):\n"
                      "    return lambda: ran.append(tag)\n"),
                  "");
    }

    static void advance(double seconds)
    {
        ScriptTest::now() += seconds;
        ScriptTest::runFrame();
    }
};

TEST_F(ScriptCallbackTest, RunInDueOrderThenRegistrationOrder)
{
    ASSERT_EQ(run("Orvane.callback(1.0, note('one second'))\n"
                  "Orvane.callback(0.5, note('first half'))\n"
                  "Orvane.callback(0.5, note('second half'))\n"
                  "Orvane.callback(-5, note('negative'))\n"
                  "Orvane.callback(float('nan'), note('nan'))\n"),
              "");
    advance(0.0);
    EXPECT_EQ(eval("ran"), "['negative', 'nan']");
    advance(0.5);
    EXPECT_EQ(eval("ran[2:]"), "['first half', 'second half']");
    advance(0.5);
    EXPECT_EQ(eval("ran[4:]"), "['one second']");
    advance(10.0);
    EXPECT_EQ(eval("len(ran)"), "5");
}

TEST_F(ScriptCallbackTest, ACallbackAddedByACallbackRunsInALaterFrame)
{
    ASSERT_EQ(run("def chain():\n"
                  "    ran.append('outer')\n"
                  "    Orvane.callback(0, note('inner'))\n"
                  "Orvane.callback(0, chain)\n"),
              "");
    advance(0.0);
    EXPECT_EQ(eval("ran"), "['outer']");
    advance(0.0);
    EXPECT_EQ(eval("ran"), "['outer', 'inner']");
}

TEST_F(ScriptCallbackTest, CancelledCallbacksNeverRun)
{
    ASSERT_EQ(run("keep = Orvane.callback(1, note('kept'))\n"
                  "drop = Orvane.callback(1, note('dropped'))\n"
                  "Orvane.cancelCallback(drop)\n"),
              "");
    ScopedCapture capture;
    ASSERT_EQ(run("Orvane.cancelCallback(drop)"), "");
    EXPECT_EQ(capture.matching("CallbackManager::cancel: trying to cancel non-existent callback").size(), 1u);
    advance(1.0);
    EXPECT_EQ(eval("ran"), "['kept']");
    // A callback that cancels one due later in the same pass stops it.
    ASSERT_EQ(run("later = None\n"
                  "def canceller():\n"
                  "    ran.append('canceller')\n"
                  "    Orvane.cancelCallback(later)\n"
                  "Orvane.callback(1, canceller)\n"
                  "later = Orvane.callback(1, note('later'))\n"),
              "");
    advance(1.0);
    EXPECT_EQ(eval("ran"), "['kept', 'canceller']");
}

TEST_F(ScriptCallbackTest, IdsAreScriptIntsOfTheQueue)
{
    ASSERT_EQ(run("ids = [Orvane.callback(float('inf'), note('never')) for i in range(2)]"), "");
    EXPECT_EQ(eval("[type(i).__name__ for i in ids]"), "['int', 'int']");
    EXPECT_EQ(eval("ids[1] != ids[0] and all(i & 0xFFFF for i in ids)"), "True");
    advance(1e9);
    EXPECT_EQ(eval("ran"), "[]");
    ASSERT_EQ(run("for i in ids: Orvane.cancelCallback(i)"), "");
    EXPECT_EQ(eval("Orvane.cancelCallback(True)"), "None");
}

TEST_F(ScriptCallbackTest, RefusesWrongArguments)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Orvane.callback('1', note('x'))", "TypeError: () argument 1 must be set to a float"},
        {"Orvane.callback(-1L, note('x'))", "TypeError: () argument 1 must be set to a float"},
        {"Orvane.callback(1, note('x'), 3)", "TypeError: callback() expects 2 arguments of types double, ScriptObject"},
        {"Orvane.cancelCallback(5L)",
         "TypeError: () argument 1 must be set to a ScriptInt object. Got long type instead."},
        {"Orvane.cancelCallback('5')",
         "TypeError: () argument 1 must be set to a ScriptInt object. Got str type instead."},
        {"Orvane.cancelCallback()", "TypeError: cancelCallback() expects 1 argument of type ScriptInt"},
    };
    for (const auto& [expression, error] : cases) {
        EXPECT_EQ(eval(expression), error) << expression;
    }
}

TEST_F(ScriptCallbackTest, AFailingCallbackIsReportedAndTheOthersStillRun)
{
    ASSERT_EQ(run("def broken():\n"
                  "    raise RuntimeError('callback broke')\n"
                  "Orvane.callback(0, None)\n"
                  "Orvane.callback(0, broken)\n"
                  "Orvane.callback(0, note('after'))\n"),
              "");
    ScopedCapture capture;
    advance(0.0);
    EXPECT_EQ(eval("ran"), "['after']");
    EXPECT_EQ(capture.matching("Orvane.callback\n").size(), 2u);
    EXPECT_EQ(capture.matching("TypeError: Function is not callable").size(), 1u);
    EXPECT_EQ(capture.matching("RuntimeError: callback broke").size(), 1u);
    EXPECT_FALSE(PyErr_Occurred());
}

TEST(ScriptCallbackIds, TheFirstIdOfAFreshQueueIs65537)
{
    EXPECT_EXIT(
        {
            ScriptTest::startOwnInterpreter();
            std::_Exit(ScriptTest::eval("__import__('Orvane').callback(1, None)") == "65537" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
