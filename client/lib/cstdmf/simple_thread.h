#pragma once

#include <pthread.h>

#include <cstdint>
#include <string>

// A thread started through the one entry every thread of the program goes
// through: it is held at a start gate until it has been named, keeps its full
// name for itself, and only then runs its body.
class SimpleThread {
public:
    using Body = void (*)(void* argument);

    // Names keep at most this many bytes.
    static constexpr size_t kMaxNameLength = 260;

    SimpleThread() = default;
    SimpleThread(const SimpleThread&) = delete;
    SimpleThread& operator=(const SimpleThread&) = delete;
    // Joins a thread still attached, so no thread outlives its owner.
    ~SimpleThread();

    // Starts body(argument) on a new thread. stackSize 0 takes the process
    // default; other sizes are reserved, not committed. When the thread
    // cannot be created the object stays empty (started() is false) and the
    // body never runs.
    SimpleThread& init(const char* name, Body body, void* argument, uint32_t stackSize = 0);
    // Waits for the thread to end; returns at once when none is attached.
    void join();

    bool started() const { return attached_; }
    // Operating-system id of the thread; 0 when none is attached.
    uint32_t id() const { return id_; }

    // Shows the first 15 bytes of the name for the thread with that id in
    // debuggers and process listings.
    static void setName(uint32_t threadId, const char* name);

    // Full name of the calling thread as given to init; empty for threads
    // not started through SimpleThread (the main thread among them).
    static const std::string& currentName();
    // Operating-system id of the calling thread.
    static uint32_t currentId();

private:
    pthread_t handle_{};
    bool attached_ = false;
    uint32_t id_ = 0;
};
