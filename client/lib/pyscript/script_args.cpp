#include "pyscript/script_args.h"

namespace Script {

ScriptArgs& scriptArgs()
{
    static ScriptArgs instance;
    return instance;
}

} // namespace Script
