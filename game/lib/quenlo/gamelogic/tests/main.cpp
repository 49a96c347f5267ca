#include "pyscript/tests/script_harness.h"

int main(int argc, char** argv)
{
    return ScriptHarness::runAllTests(argc, argv);
}
