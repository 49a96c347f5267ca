#include "cstdmf/main_thread_mark.h"

#include <cstdlib>

namespace {

thread_local bool mainThreadMark = false;

// Static initialisation runs on the process's first thread.
const bool firstThreadMarked = [] {
    setMainThreadMark();
    std::atexit(clearMainThreadMark);
    return true;
}();

} // namespace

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
