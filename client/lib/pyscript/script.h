#pragma once

// The process-wide face of the embedded interpreter: start and stop, modules
// by dotted name, expression evaluation, and where resource paths are
// resolved. The thread hand-over lives in script_thread.h.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pyscript/script_object.h"

namespace Script {

// Starts the interpreter on the calling thread, which holds it afterwards:
// sys.path from `paths` (repeats dropped) and the resource tree's
// "scripts.zip", output redirected to the log, the registration jobs run,
// Orvane.component set to `componentName`, the site module "ov_site"
// imported. False when a step fails; the interpreter then stays up in the
// state that step reached.
bool init(const std::vector<std::string>& paths, const char* componentName);

// Stops the interpreter; the calling thread must hold it. `beforeFinalise`
// runs after the finalisation jobs, while the interpreter still runs: owners
// of script references that outlive the scripts drop them there.
void fini(const std::function<void()>& beforeFinalise = {});

bool isInitialised();
bool isFinalised();

// The application shell's script-started flag: set from the result of its
// start-up job, cleared by fini.
void postInit(bool started);
bool isStarted();

// The module of that dotted name, imported if it can be, otherwise created
// empty along the dotted path (each created module an attribute of its
// parent). New reference, or null with the script error set.
PyObject* getOrCreateModule(const char* dottedName);

// Evaluates one expression in __main__'s namespace. New reference, or null
// with the script error set.
PyObject* runString(const char* expression);

// Whether a top-level module can be found by the interpreter's own search
// (meta-path finders, path hooks, then the file system), and where.
bool findModule(const char* name, std::string* path = nullptr);

// What lies at a path.
enum class FileKind : int32_t { Absent = 0, Directory = 1, File = 2 };

// Resolves a resource path to the native absolute path of the first mounted
// file system that has it, replacing `path`; the resource manager installs
// it once it has mounted its paths. Absolute native paths never reach it.
using PathResolver = std::function<FileKind(std::string& path)>;
void setPathResolver(PathResolver resolver);

// The kind of an absolute native path.
FileKind nativeFileKind(const std::string& path);

// The arguments sys.argv receives: the program path, then what the command
// line passes on (at most 20 entries). Published by the command-line parse
// before the interpreter starts.
std::vector<std::string>& argv();

} // namespace Script
