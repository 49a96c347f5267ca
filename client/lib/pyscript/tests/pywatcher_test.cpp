#include <gtest/gtest.h>

#include "script_test_support.h"

namespace {

using ScriptTest::eval;
using ScriptTest::run;

TEST(ScriptWatchers, KeepNothingAndCheckTheirArguments)
{
    ASSERT_EQ(run("import Orvane\ndef f(*a): pass\n"), "");
    const std::pair<const char*, const char*> cases[] = {
        {"Orvane.setWatcher('a/b', 'value')", "None"},
        {"Orvane.getWatcher('a/b')", "''"},
        {"Orvane.setWatcher(u'a/\\xe9', u'v')", "None"},
        {"Orvane.addWatcher('a', f)", "None"},
        {"Orvane.addWatcher('a', f, None, 'doc', 5)", "None"},
        {"Orvane.addWatcher('a', None)", "TypeError: () argument 2 must be callable"},
        {"Orvane.addWatcher('a', f, 3)", "TypeError: () argument 3 must be callable"},
        {"Orvane.addWatcher('a', f, f, 4)", "TypeError: () argument 4 optionally must be set to a string."},
        {"Orvane.addWatcher('a')",
         "TypeError: addWatcher() expects between 2 and 5 arguments of types OV::string, ScriptObject, "
         "ScriptObject, OV::string, ScriptObject"},
        {"Orvane.addFunctionWatcher('a', f, None, 1, 'doc')", "None"},
        {"Orvane.addFunctionWatcher('a', f, None, 'x')", "TypeError: () argument 4 optionally must be set to an int"},
        {"Orvane.addFunctionWatcher('a', f, None, 1, 2)",
         "TypeError: () argument 5 optionally must be set to a string."},
        {"Orvane.addFunctionWatcher('a', f, x=1)", "None"},
        {"Orvane.setWatcher('a', 1)", "TypeError: () argument 2 must be set to a string."},
        {"Orvane.setWatcher('a')", "TypeError: setWatcher() expects 2 arguments of types OV::string, OV::string"},
        {"Orvane.delWatcher('a')", "None"},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(eval(expression), expected) << expression;
    }
}

} // namespace
