#pragma once

// Last-resort output for the fatal and crash paths: a plain system call,
// no allocation, no lock, so it works in a signal handler too.
namespace OVUtil::Internal {

void writeToStandardError(const char* text);

} // namespace OVUtil::Internal
