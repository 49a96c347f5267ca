#include "visual_scripts_system/nodes/custom_nodes/tests/script_harness.h"

int main(int argc, char** argv)
{
    return ScriptHarness::runAllTests(argc, argv);
}
