#include <gtest/gtest.h>

#include "script_harness.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new EntityDefTest::InterpreterEnvironment({}));
    return RUN_ALL_TESTS();
}
