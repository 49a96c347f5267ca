#pragma once

// The personality: the script module "OVPersonality" that the client imports
// at start. After the import its onInit(False) is called; when the script
// system shuts down, its onFini().

#include "pyscript/script_object.h"

namespace Personality {

inline constexpr const char* moduleName = "OVPersonality";

// Imports the personality module and calls onInit. A second call imports
// nothing ("Called twice") but registers onFini once more and calls onInit
// again. False when the module cannot be imported (the error is printed).
bool import();

// Calls onInit(False) and arranges for onFini() at shutdown. False only when
// onInit exists and its call failed.
bool callOnInit();

// The personality module: a new reference, or null when none was imported.
PyObject* module();

// For a run closed before the start-up completed: when the personality can
// be found on the script path, imports it and calls its onShutdown().
void callOnShutdown();

// The personality module's attribute `name`: a new reference, or null (no
// error pending) when there is no personality or no such attribute.
PyObject* getMember(const char* name);

} // namespace Personality
