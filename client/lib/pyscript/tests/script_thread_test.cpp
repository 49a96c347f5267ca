#include "pyscript/script_thread.h"

#include <Python.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "cstdmf/wait_hooks.h"
#include "script_test_support.h"

namespace {

// The harness's thread holds the interpreter between tests.
TEST(ScriptThreads, TheStartingThreadOwnsTheInterpreter)
{
    EXPECT_EQ(Script::ownerThread(), Script::currentThreadId());
}

TEST(ScriptThreads, NestedGuardsOnTheOwningThreadTakeNothing)
{
    Script::ThreadStateGuard outer;
    EXPECT_TRUE(outer.alreadyHeld());
    {
        Script::ThreadStateGuard inner;
        EXPECT_TRUE(inner.alreadyHeld());
    }
    EXPECT_EQ(Script::ownerThread(), Script::currentThreadId());
    EXPECT_EQ(ScriptTest::eval("1 + 1"), "2");
}

// The owner gives the interpreter up; another thread takes it with a guard,
// runs scripts and gives it back; the owner takes it again.
TEST(ScriptThreads, AnotherThreadTakesTheInterpreterWhileNobodyOwnsIt)
{
    Script::releaseOwnership();
    EXPECT_EQ(Script::ownerThread(), 0);

    std::string fromWorker;
    bool workerGuardTook = false;
    int32_t ownerInside = 0;
    std::thread worker([&] {
        Script::ThreadStateGuard guard;
        workerGuardTook = !guard.alreadyHeld();
        ownerInside = Script::ownerThread();
        {
            Script::ThreadStateGuard nested;
            fromWorker = ScriptTest::eval("'worker %d' % (2 * 21)");
        }
        Script::releaseThreadState(guard);
        // Giving it back twice gives back nothing.
        Script::releaseThreadState(guard);
    });
    worker.join();

    Script::acquireThreadState();
    EXPECT_TRUE(workerGuardTook);
    EXPECT_NE(ownerInside, 0);
    EXPECT_NE(ownerInside, Script::currentThreadId());
    EXPECT_EQ(fromWorker, "'worker 42'");
    EXPECT_EQ(Script::ownerThread(), Script::currentThreadId());
    EXPECT_EQ(ScriptTest::eval("3 * 3"), "9");
}

// While the owner waits for the network, other threads may run scripts.
TEST(ScriptThreads, ABlockingWaitGivesTheInterpreterUpForItsDuration)
{
    ASSERT_EQ(OV::Mercury::beforeWaitHook.load(), &Script::beforeBlockingWait);
    ASSERT_EQ(OV::Mercury::afterWaitHook.load(), &Script::afterBlockingWait);

    OV::Mercury::beforeWait();
    std::atomic<bool> ran{false};
    std::thread other([&ran] {
        const PyGILState_STATE state = PyGILState_Ensure();
        ran = PyRun_SimpleString("waited = True") == 0;
        PyGILState_Release(state);
    });
    other.join();
    errno = 1234;
    OV::Mercury::afterWait();
    EXPECT_EQ(errno, 1234);
    EXPECT_TRUE(ran);
    EXPECT_EQ(ScriptTest::eval("waited"), "True");
}

#ifndef NDEBUG
TEST(ScriptThreadsDeathTest, AGuardOnAThreadWithoutTheInterpreterIsCaught)
{
    EXPECT_DEATH(
        {
            ScriptTest::startOwnInterpreter();
            std::thread intruder([] { Script::ThreadStateGuard guard; });
            intruder.join();
        },
        "calls into scripts without the interpreter");
}
#endif

} // namespace
