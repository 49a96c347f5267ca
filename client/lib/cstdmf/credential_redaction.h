#pragma once

#include <string>
#include <vector>

namespace OVUtil {

// The arguments with the values of switches that may carry credentials
// replaced by "***", for texts that leave the process (crash reports). A
// switch (leading '-' or '/') carries credentials when its name holds one of
// "token", "pass", "secret", "auth", "ticket", "session", "cookie",
// "credential" or "key", in any case: the value after its '=' or ':', or
// else the next argument unless that is a switch itself, is replaced.
std::vector<std::string> withoutCredentials(std::vector<std::string> args);

} // namespace OVUtil
