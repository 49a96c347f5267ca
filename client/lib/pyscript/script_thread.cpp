#include "pyscript/script_thread.h"

#include <Python.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "cstdmf/error_message.h"

namespace Script {

namespace {

struct ThreadStateNode {
    PyThreadState* state;
    ThreadStateNode* next;
};

constinit std::atomic<int32_t> owner{0};
constinit std::atomic<ThreadStateNode*> registeredStates{nullptr};

thread_local bool registered = false;
thread_local PyThreadState* savedState = nullptr;

bool holdsInterpreterLock()
{
    PyThreadState* mine = PyGILState_GetThisThreadState();
    return mine != nullptr && mine == _PyThreadState_Current;
}

// Gives back one hold of the calling thread's state: the interpreter's own
// release, which checks that the state exists and is current.
void releaseHold()
{
    PyGILState_Release(PyGILState_UNLOCKED);
}

} // namespace

int32_t currentThreadId()
{
    thread_local const int32_t id = int32_t(::syscall(SYS_gettid));
    return id;
}

int32_t ownerThread()
{
    return owner.load(std::memory_order_acquire);
}

namespace internal {

bool claimOwnership()
{
    int32_t expected = 0;
    return owner.compare_exchange_strong(expected, currentThreadId(), std::memory_order_acq_rel);
}

void deleteRegisteredThreadStates()
{
    ThreadStateNode* node = registeredStates.exchange(nullptr, std::memory_order_acq_rel);
    while (node != nullptr) {
        if (node->state == _PyThreadState_Current) {
            Py_FatalError("PyThreadState_Delete: tstate is still current");
        }
        // Also forgets the calling thread's own state when it is this one.
        PyThreadState_Delete(node->state);
        ThreadStateNode* next = node->next;
        delete node;
        node = next;
    }
    registered = false;
}

} // namespace internal

ThreadStateGuard::ThreadStateGuard()
{
    alreadyHeld_ = !internal::claimOwnership();
    if (!alreadyHeld_) {
        PyGILState_Ensure();
        registerThreadState();
        return;
    }
#ifndef NDEBUG
    // A guard that takes nothing is only sound on a thread that holds the
    // interpreter already; anywhere else the scope would run scripts
    // unlocked.
    if (!holdsInterpreterLock()) {
        CRITICAL_MSG(
            "Script::ThreadStateGuard: thread %d calls into scripts without the interpreter; "
            "thread %d owns it\n",
            currentThreadId(), ownerThread());
    }
#endif
}

ThreadStateGuard::~ThreadStateGuard()
{
    releaseThreadState(*this);
}

void releaseThreadState(ThreadStateGuard& guard)
{
    if (guard.alreadyHeld_ || guard.released_) {
        return;
    }
    guard.released_ = true;
    releaseOwnership();
}

void releaseOwnership()
{
    releaseHold();
    int32_t expected = currentThreadId();
    owner.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
}

void acquireThreadState()
{
    internal::claimOwnership();
    PyGILState_Ensure();
    registerThreadState();
}

void registerThreadState()
{
    if (registered) {
        return;
    }
    PyThreadState* state = PyGILState_GetThisThreadState();
    // One hold that no release gives back: the state outlives every guard.
    ++state->gilstate_counter;
    auto* node = new ThreadStateNode{state, registeredStates.load(std::memory_order_relaxed)};
    while (!registeredStates.compare_exchange_weak(node->next, node, std::memory_order_acq_rel)) {
    }
    registered = true;
}

void beforeBlockingWait()
{
    if (PyEval_ThreadsInitialized() && holdsInterpreterLock()) {
        savedState = PyEval_SaveThread();
    }
}

void afterBlockingWait()
{
    if (savedState != nullptr) {
        const int savedErrno = errno;
        PyEval_RestoreThread(savedState);
        savedState = nullptr;
        errno = savedErrno;
    }
}

} // namespace Script
