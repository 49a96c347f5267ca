#pragma once

// Whether the program runs on an unattended machine (test farms): no dialogs,
// and the last words of a fatal error go to "debug.log". The answer comes from
// the environment variable "OV_UNATTENDED_MACHINE" (any value containing
// "TRUE") or from forceUnattended, is computed once and then kept.

#include <atomic>
#include <ctime>

namespace OV {

bool isUnattendedMachine();

// Set by the command-line handling; counts only before the first check.
extern std::atomic<bool> forceUnattended;

// Whether a value of "OV_UNATTENDED_MACHINE" asks for unattended mode.
bool meansUnattended(const char* value);

// Whether the unattended error modes are in force (the check said yes).
bool unattendedModeSet();

// Local time offset from UTC in seconds, taken when the unattended modes were
// set; the fatal path turns time into text with it without locking.
long unattendedUtcOffset();

} // namespace OV
