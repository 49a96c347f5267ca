#pragma once

// The test harness plays the script main-loop task: one interpreter per test
// process, started by the GoogleTest environment in main.cpp over a
// resource tree of its own (mounted as the resource manager's only path),
// with a callback queue on a clock the tests set.

#include <initializer_list>
#include <string>
#include <vector>

#include "cstdmf/tests/capture_sink.h"
#include "pyscript/script_host.h"

namespace ScriptTest {

// The application clock of the harness, in seconds.
double& now();
Script::ScriptHost& host();
// Runs one frame's callback queue.
void runFrame();

// The harness's resource root, and the caller paths it started with.
const std::string& resourceRoot();
const std::vector<std::string>& callerPaths();
// Whether the start-up succeeded, and what it logged.
bool started();
const std::vector<Logging::testing::CapturedRecord>& startupRecords();

// Runs statements in __main__: empty on success, else "<Type>: <message>"
// of the exception raised (which is cleared).
std::string run(const std::string& code);
// The repr of an expression evaluated in __main__, or "<Type>: <message>".
std::string eval(const std::string& expression);
// The pending script error as "<Type>: <message>", cleared; empty for none.
std::string takeError();

// One expression and the text `eval` must give for it.
struct Case {
    std::string expression;
    std::string expected;
};
// Checks every case, naming the expression of each that fails.
void expectAll(std::initializer_list<Case> cases);

// Builds the harness's resource tree under `root` (used by child processes
// that start an interpreter of their own).
void writeResourceTree(const std::string& root);
// The caller paths and resolver for a tree made by writeResourceTree.
std::vector<std::string> treePaths(const std::string& root);
void installResolver(const std::string& root);

// In a death-test child: starts an interpreter as the environment does, over
// a resource tree of its own (removed at exit). False when the start failed.
bool startOwnInterpreter();

// Whether this process is a death-test child: it then starts no
// interpreter of the environment's.
bool isDeathTestChild(int argc, char** argv);

} // namespace ScriptTest
