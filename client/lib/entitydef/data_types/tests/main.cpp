#include <gtest/gtest.h>

#include "entitydef/tests/script_harness.h"
#include "type_test_support.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new EntityDefTest::InterpreterEnvironment(
        std::map<std::string, std::string>{{"scripts/entity_defs/alias.xml", TypeTest::kAliasFile},
                                           {"scripts/client_common/Crew.py", TypeTest::kCrewModule},
                                           {"scripts/client_common/Shapes.py", TypeTest::kShapesModule},
                                           {"scripts/client_common/OVTwoWay.py",
                                            "class TwoWayError(Exception):\n    pass\ndef createError(name, args):\n   "
                                            " return TwoWayError(name, args)\n"}}));
    return RUN_ALL_TESTS();
}
