#pragma once

#include <exception>

namespace Logging {

// The library's failure print: "spdlog fatal error: <message>\n" on standard
// output. Sinks report an open, write, flush or rename that failed with it
// and carry on (the record is dropped); nothing here logs.
void reportSinkFailure(const std::exception& error);

} // namespace Logging
