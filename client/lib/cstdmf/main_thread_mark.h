#pragma once

#include <cstdint>

// A per-thread mark that says the thread may act for the main thread. The
// process's first thread carries it from start-up to exit; a worker that runs
// main-thread work (the start-up job, the asynchronous frame) holds a
// MainThreadMarkScope for the job.
bool mayActForMainThread();
// The id (SimpleThread::currentId) of the thread that ran the static
// initialisation: the main thread itself, whichever thread acts for it.
uint32_t mainThreadID();
void setMainThreadMark();
void clearMainThreadMark();

// Marks the calling thread for its lifetime and clears the mark on every way
// out, unwinding included.
class MainThreadMarkScope {
public:
    MainThreadMarkScope() { setMainThreadMark(); }
    ~MainThreadMarkScope() { clearMainThreadMark(); }
    MainThreadMarkScope(const MainThreadMarkScope&) = delete;
    MainThreadMarkScope& operator=(const MainThreadMarkScope&) = delete;
};
