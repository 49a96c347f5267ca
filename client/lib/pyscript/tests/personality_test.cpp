#include "pyscript/personality.h"

#include <Python.h>
#include <gtest/gtest.h>

#include "script_test_support.h"

namespace {

TEST(Personality, IsImportedAndInitialisedAtStart)
{
    EXPECT_EQ(ScriptTest::eval("__import__('OVPersonality').calls"), "[('onInit', False)]");

    PyObject* calls = Personality::getMember("calls");
    ASSERT_NE(calls, nullptr);
    EXPECT_TRUE(PyList_Check(calls));
    Py_DECREF(calls);
    EXPECT_EQ(Personality::getMember("noSuchMember"), nullptr);
    EXPECT_FALSE(PyErr_Occurred());
}

TEST(PersonalityDeathTest, AFailingOnInitIsReportedAndAMissingOneIsNoError)
{
    EXPECT_EXIT(
        {
            ScriptTest::startOwnInterpreter();
            ScriptTest::run(
                "import OVPersonality\n"
                "def broken(isReloading):\n"
                "    raise RuntimeError('no init')\n"
                "OVPersonality.onInit = broken\n");
            const bool failed = !Personality::callOnInit();
            ScriptTest::run("del OVPersonality.onInit\ndel OVPersonality.onFini\n");
            const bool missingIsFine = Personality::callOnInit();
            std::_Exit(failed && missingIsFine && !PyErr_Occurred() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
