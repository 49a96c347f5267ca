#include <gtest/gtest.h>

#include <cstdlib>

#include "definition_tree.h"
#include "entitydef/method_description.h"
#include "type_test_support.h"

namespace {

bool parseTwoWay()
{
    OV::MethodDescription method;
    return method.parse("Ship", TypeTest::xmlSection("<f><ReturnValues/></f>"), OV::MethodDescription::kBase, nullptr);
}

// Two-way support is process-wide, so the failed import runs in a child
// process of its own.
TEST(TwoWayInitDeathTest, AFailedImportIsNotRetried)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            OV::MethodDescription::finiTwoWay();
            PyRun_SimpleString(
                "import sys, __builtin__\n"
                "sys.modules['OVTwoWay'] = None\n"
                "attempts = []\n"
                "plainImport = __builtin__.__import__\n"
                "def counting(name, *args):\n"
                "    if name == 'OVTwoWay': attempts.append(name)\n"
                "    return plainImport(name, *args)\n"
                "__builtin__.__import__ = counting\n");
            const bool first = parseTwoWay();
            const bool second = parseTwoWay();
            const std::string attempts = EntityDefTest::eval("len(attempts)");
            std::exit(!first && !second && attempts == "1" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
