#include <gtest/gtest.h>

#include "script_test_support.h"

namespace {

using ScriptTest::eval;
using ScriptTest::run;

// No catalogue is loaded here: texts pass through unchanged, which shows
// the binding without the translator's own behaviour.
TEST(ScriptTranslator, TranslatesThroughTheProgramsTranslator)
{
    ASSERT_EQ(run("import Locale\nt = Locale.translator('ignored', 1)\n"), "");
    const std::pair<const char*, const char*> cases[] = {
        {"type(t).__name__, type(t).__module__", "('translator', 'Locale')"},
        {"t.translate('plain text')", "'plain text'"},
        {"t.translate(u'IDS_\\xe9')", "'IDS_\\xc3\\xa9'"},
        {"t.translatePlural('IDS_SHIPS', 2)", "'IDS_SHIPS'"},
        {"t.translate()", "TypeError: translate() expects 1 argument of type OV::string"},
        {"t.translate(1)", "TypeError: () argument 1 must be set to a string."},
        {"t.translatePlural('a')",
         "TypeError: translatePlural() expects 2 arguments of types OV::string, unsigned int"},
        {"t.translatePlural('a', -1)", "TypeError: () argument 2 must be set to an uint32_t"},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(eval(expression), expected) << expression;
    }
}

} // namespace
