// Starts and stops of an interpreter of the test's own, each in a child
// process of its own.

#include <Python.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "cstdmf/tests/scoped_capture.h"
#include "cstdmf/tests/temp_dir.h"
#include "pyscript/py_callback.h"
#include "pyscript/script.h"
#include "pyscript/script_thread.h"
#include "script_test_support.h"

namespace {

[[noreturn]] void finish(bool ok, const std::string& problem)
{
    if (!ok) {
        std::fprintf(stderr, "%s\n", problem.c_str());
    }
    std::fflush(stderr);
    std::_Exit(ok ? 0 : 1);
}

bool logged(Logging::testing::ScopedCapture& capture, const std::string& text)
{
    return !capture.matching(text).empty();
}

TEST(ScriptLifecycleDeathTest, StartFailsWithoutTheSiteModule)
{
    EXPECT_EXIT(
        {
            OVTest::TempDir root;
            ScriptTest::writeResourceTree(root.path().string());
            std::filesystem::remove(root.path() / "scripts/client_common/ov_site.py");
            ScriptTest::installResolver(root.path().string());
            Logging::testing::ScopedCapture capture;
            const bool started = ScriptTest::host().init(ScriptTest::treePaths(root.path().string()), "client");
            const auto failure = capture.matching("Script::init: Unable to import ov_site\n");
            // The registration jobs and the component ran before the failure.
            const bool jobsRan = ScriptTest::eval("__import__('Orvane').component") == "'client'" &&
                                 ScriptTest::eval("hasattr(__import__('Math'), 'Vector3')") == "True";
            finish(!started && !Script::isInitialised() && failure.size() == 1 &&
                       failure[0].level == Logging::Level::Error && failure[0].category == "Script" && jobsRan,
                   "init did not fail as expected");
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ScriptLifecycleDeathTest, ShutdownCallsOnFiniAndReleasesQueuedCallbacksFirst)
{
    EXPECT_EXIT(
        {
            if (!ScriptTest::startOwnInterpreter()) {
                finish(false, "no start");
            }
            const bool onInitCalled = ScriptTest::eval("__import__('OVPersonality').calls") == "[('onInit', False)]";
            ScriptTest::run(
                "import Orvane\n"
                "class Held(object):\n"
                "    def __del__(self):\n"
                "        Orvane.logInfo('Test', 'closure released')\n"
                "    def __call__(self):\n"
                "        pass\n"
                "Orvane.callback(1000, Held())\n");
            Logging::testing::ScopedCapture capture;
            ScriptTest::host().fini();
            finish(onInitCalled && capture.matching("onFini called").size() == 1 &&
                       logged(capture, "[Test] closure released") && Script::isFinalised() &&
                       Script::callbackManager == nullptr,
                   "shutdown incomplete");
        },
        ::testing::ExitedWithCode(0), "");
}

// The start-up job runs on its own thread and gives the interpreter back at
// its end; the main thread takes it for the frames and shuts it down. The
// threading module then has another thread as its main thread.
TEST(ScriptLifecycleDeathTest, FinalisingOnAnotherThreadShutsThreadingDownCleanly)
{
    EXPECT_EXIT(
        {
            bool started = false;
            std::thread startup([&started] {
                started = ScriptTest::startOwnInterpreter() && ScriptTest::run(
                                                                   "import threading\n"
                                                                   "worker = threading.Thread(target=lambda: None)\n"
                                                                   "worker.start()\n"
                                                                   "worker.join()\n") == "";
                Script::releaseOwnership();
            });
            startup.join();
            if (!started) {
                finish(false, "no start");
            }
            Script::acquireThreadState();
            const bool frameRan = ScriptTest::run("frame = 1\n") == "";
            Logging::testing::ScopedCapture capture;
            ScriptTest::host().fini();
            finish(frameRan && capture.matching("KeyError").empty() && capture.matching("ignored").empty(),
                   "threading did not shut down cleanly");
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
