#pragma once

// The hand-over of the interpreter between threads. One thread at a time
// holds it through the owner mark (the thread's id; 0 for none) together
// with the interpreter's own thread states. Every thread that ever takes the
// interpreter keeps its thread state until the interpreter stops.

#include <cstdint>

namespace Script {

// Built at the start of a scope that calls into scripts from code that may
// or may not hold the interpreter already. When no thread owns it, the
// guard takes it for the calling thread and gives it back at the end of the
// scope (or at releaseThreadState); when this thread owns it already, the
// guard takes nothing.
class ThreadStateGuard {
public:
    ThreadStateGuard();
    ~ThreadStateGuard();
    ThreadStateGuard(const ThreadStateGuard&) = delete;
    ThreadStateGuard& operator=(const ThreadStateGuard&) = delete;

    bool alreadyHeld() const { return alreadyHeld_; }

private:
    friend void releaseThreadState(ThreadStateGuard& guard);

    bool alreadyHeld_;
    bool released_ = false;
};

// Gives back what the guard took, before its scope ends.
void releaseThreadState(ThreadStateGuard& guard);

// Takes the interpreter for the calling thread (as the owner when there is
// none), as the program does at shutdown on the main thread.
void acquireThreadState();

// Gives up the calling thread's hold without a guard, as the start-up job
// does at its end, and clears the owner mark when it names this thread.
void releaseOwnership();

// Keeps the calling thread's current thread state alive until the
// interpreter stops; once per thread.
void registerThreadState();

// The thread that holds the interpreter through the owner protocol; 0 for
// none.
int32_t ownerThread();
int32_t currentThreadId();

// Installed as the network poller's blocking-wait hooks: a thread that holds
// the interpreter gives it up for the duration of a blocking wait.
void beforeBlockingWait();
void afterBlockingWait();

namespace internal {

// Used by the interpreter's start and stop.
bool claimOwnership();
void deleteRegisteredThreadStates();

} // namespace internal

} // namespace Script
