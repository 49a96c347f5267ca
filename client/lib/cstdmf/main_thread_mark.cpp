#include "cstdmf/main_thread_mark.h"

#include <cstdlib>

#include "cstdmf/simple_thread.h"

namespace {

thread_local bool mainThreadMark = false;

// Static initialisation runs on the process's first thread.
const bool firstThreadMarked = [] {
    setMainThreadMark();
    std::atexit(clearMainThreadMark);
    return true;
}();

const uint32_t firstThreadId = SimpleThread::currentId();

} // namespace

uint32_t mainThreadID()
{
    return firstThreadId;
}

bool mayActForMainThread()
{
    return mainThreadMark;
}

void setMainThreadMark()
{
    mainThreadMark = true;
}

void clearMainThreadMark()
{
    mainThreadMark = false;
}
