#include <cstdio>
#include <cstring>

#include "pyscript/tests/script_harness.h"
#include "vivox_client/py_vivox_client.h"

// After the interpreter has stopped, the type has its declared name back.
int main(int argc, char** argv)
{
    const int result = ScriptHarness::runAllTests(argc, argv);
    if (result == 0 && std::strcmp(VivoxClientScript::PyVivoxClient::s_type_.tp_name, "PyVivoxClient") != 0) {
        std::fprintf(stderr, "the type is still named %s after the script shutdown\n",
                     VivoxClientScript::PyVivoxClient::s_type_.tp_name);
        return 1;
    }
    return result;
}
