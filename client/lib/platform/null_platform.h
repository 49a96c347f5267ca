#pragma once

#include "platform/i_platform.h"

namespace platform {

// The back-end of builds without a store: it only guards against a second
// client.
class NullPlatform final : public IPlatform {
public:
    void preInit(const PlatformLogSinks&) override {}
    bool init(const PlatformServices&) override { return true; }
    void postInit(const PlatformWindowContext&) override {}
    void fini() override {}
    void update(double) override {}
};

} // namespace platform
