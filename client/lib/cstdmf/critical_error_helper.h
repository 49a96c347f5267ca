#pragma once

// The last steps of a fatal error when no crash-report client took it over.

struct ErrorMessageHelper;

namespace CriticalErrorHelper {

// Exit status of a process ended by a fatal error on an attended machine:
// the exit code -1 as a POSIX status.
inline constexpr int criticalExitCode = 255;

// Reports the fatal error and ends the process; does not return.
[[noreturn]] void defaultCriticalHandler(const ErrorMessageHelper& site, const char* text);

// On an unattended machine, appends "\n<ctime><text>\n" to "debug.log" in the
// working directory and to standard error; otherwise does nothing. Neither
// allocates nor takes a lock, so the crash path may call it.
void writeDebugLog(const char* text);

} // namespace CriticalErrorHelper
