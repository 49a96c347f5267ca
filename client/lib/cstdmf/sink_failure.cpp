#include "cstdmf/sink_failure.h"

#include <cstdio>

namespace Logging {

void reportSinkFailure(const std::exception& error)
{
    std::fprintf(stdout, "spdlog fatal error: %s\n", error.what());
    std::fflush(stdout);
}

} // namespace Logging
