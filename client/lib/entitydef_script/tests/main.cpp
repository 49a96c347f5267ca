#include <gtest/gtest.h>

#include "entitydef/tests/script_harness.h"
#include "fleet_fixture.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new EntityDefTest::InterpreterEnvironment(std::map<std::string, std::string>{
        {"scripts/client_common/Fleet.py", FleetTest::kFleetModule},
        {"scripts/client_common/Turret.py", "class Turret(object):\n    pass\n"},
        {"scripts/client_common/Hull.py", "class Other(object):\n    pass\n"},
        {"scripts/client_common/Wrong.py", "class Wrong(object):\n    pass\n"},
        {"scripts/client_common/OVTwoWay.py", "def createError(name, args):\n    return ValueError(name, args)\n"}}));
    return RUN_ALL_TESTS();
}
