#pragma once

// Shared libraries by their Windows names: "name.dll" is "libname.so" in the
// program's own directory (or the directory a test sets).

#include <string>

#include "win32/win32.h"

namespace win32 {

HMODULE LoadLibraryA(const char* name);
void* GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);

// "name.dll" -> "libname.so"; other names unchanged.
std::string sharedObjectName(std::string_view windowsName);

namespace testing {
// Where LoadLibraryA looks; empty means beside the executable.
void setLibraryDirectory(std::string directory);
} // namespace testing

} // namespace win32
