#pragma once

namespace CriticalErrorHelper {

// Stops every other thread of the process for the crash report, once per
// process: runs the pre-suspend hook, then signals each thread and parks it
// in its signal handler, waiting a short while for all to confirm. The thread
// that faulted and the crash path's helper keep running; a thread that blocks
// the signal keeps running too. Async-signal-safe.
void suspendOtherThreads();

} // namespace CriticalErrorHelper
