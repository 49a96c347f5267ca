#pragma once

// What hosts the client: a plain system, or Wine on macOS or another host.

#include <string>

namespace platform {

enum OSType : int { Windows = 0, MacOS = 1, WineOther = 2 };

OSType getOSType();
// "<major>.<minor>.<build>", or under Wine the host's "<name> <release>".
std::string getOSVersionText();

} // namespace platform
