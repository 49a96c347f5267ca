#pragma once

#include <cstddef>
#include <cstdint>

// Names for code addresses: the module that holds an address, the function
// (demangled, without its parameter list) and the source line.
namespace dbghelp {

// Loads the symbol and line tables of the modules loaded now, so that later
// lookups only read memory. Not safe in a signal handler; call it early, once
// (later calls do nothing). Modules loaded afterwards still get module and
// function names, but no lines. Returns whether line lookups are available.
bool initializeSymbols();
bool symbolsInitialized();

// Every lookup below is async-signal-safe once initializeSymbols has run: it
// allocates nothing and takes no lock it could be waiting for. Texts are cut
// to the buffers and stay terminated.

// The source file and line of the code at `address`; false when the module
// has no line information for it.
bool sourceLine(uintptr_t address, char* file, size_t fileSize, int& line);

// The name of the function that holds `address`; false when there is none.
bool functionName(uintptr_t address, char* name, size_t nameSize);

// The path of the module (program or shared library) that holds `address`;
// false when no module does.
bool modulePath(uintptr_t address, char* path, size_t pathSize);

// The file name of a path: what follows its last '/'.
const char* fileNameOf(const char* path);

} // namespace dbghelp
