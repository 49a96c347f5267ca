#pragma once

#include <string>
#include <vector>

namespace Script {

// The arguments the scripts see as sys.argv: the program path, then what the
// command line passes on. Published once by the command-line parse, before
// the interpreter starts; read when it starts.
struct ScriptArgs {
    std::vector<std::string> args;
};

ScriptArgs& scriptArgs();

} // namespace Script
