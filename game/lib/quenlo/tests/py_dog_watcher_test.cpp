#include "quenlo/py_dog_watcher.h"

#include <gtest/gtest.h>

#include "pyscript/tests/script_harness.h"

namespace {

TEST(PyDogWatch, MadeWithANameStartsAndStopsInAnyOrder)
{
    ASSERT_EQ(ScriptHarness::run("import Orvane"), "");
    EXPECT_EQ(ScriptHarness::eval("type(Orvane.DogWatch('w'))"), "<type 'Orvane.DogWatch'>");
    EXPECT_EQ(ScriptHarness::eval("repr(Orvane.DogWatch('w'))[:19]"), "'Orvane.DogWatch at '");
    EXPECT_EQ(ScriptHarness::eval("Orvane.DogWatch('w', True) is not None"), "True");
    EXPECT_EQ(ScriptHarness::eval("Orvane.DogWatch('w', 'false') is not None"), "True");
    ASSERT_EQ(ScriptHarness::run("w = Orvane.DogWatch('w')\nw.stop()\nw.start()\nw.start()\nw.stop()"), "");
    EXPECT_EQ(ScriptHarness::eval("w.start()"), "None");

    struct Case {
        const char* expression;
        const char* error;
    } cases[] = {
        {"Orvane.DogWatch()", "TypeError: PyDogWatch() expects between 1 and 2 arguments of types OV::string, bool"},
        {"Orvane.DogWatch(5)", "TypeError: () argument 1 must be set to a string."},
        {"Orvane.DogWatch('w', 5.5)", "TypeError: () argument 2 optionally must be set to a bool"},
        {"w.start(1)", "TypeError: start() takes no arguments."},
        {"w.stop(1)", "TypeError: stop() takes no arguments."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScriptHarness::eval(c.expression), c.error) << c.expression;
    }
    ASSERT_EQ(ScriptHarness::run("del w"), "");
}

} // namespace
