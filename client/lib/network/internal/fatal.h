#pragma once

// Stand-in for CRITICAL_MSG until the fatal-error path is merged.
#include <cstdlib>

#include "cstdmf/log.h"

#define CRITICAL_MSG(...)                                                \
    do {                                                                 \
        OV_LOGF(::Logging::Level::Critical, nullptr, __VA_ARGS__);       \
        std::abort();                                                    \
    } while (0)
