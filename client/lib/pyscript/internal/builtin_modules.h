#pragma once

// The client's additions to the interpreter's own start-up.
namespace Script::internal {

// Adds the client's built-in modules (_crypto) to the interpreter's table;
// before the interpreter starts.
void appendBuiltinModules();

// Appends ovimport.ovimporter to sys.path_hooks, after the zip importer,
// when the interpreter's default search finds the module ovimport; right
// after the interpreter starts.
void installPathHooks();

// Makes the module _sha3 (SHA-3 over OpenSSL) and enters it in sys.modules.
void initSha3Module();

} // namespace Script::internal
