#pragma once

// The VK Play back-end: the launcher's switches become launch parameters, and
// its library "gclay" (from GC_GCLAY64_PATHNAME) reports the overlay state,
// an auth key and the player's login through callbacks on threads of its own.

#include <memory>
#include <string>
#include <vector>

#include "platform/i_platform.h"

namespace vkp {

// Copies the launcher's switches into `parameters`: for each argument in
// order, the first prefix of a key that starts it gives that key the rest of
// the argument, unless the key has a value already.
void readLaunchArguments(const std::vector<std::string>& arguments, platform::LaunchParameters& parameters);

struct VKPImpl;

class VKP final : public platform::IPlatform {
public:
    VKP();
    ~VKP() override;

    void preInit(const platform::PlatformLogSinks& sinks) override;
    bool init(const platform::PlatformServices& services) override;
    void postInit(const platform::PlatformWindowContext&) override {}
    void fini() override;
    void update(double) override {}

    std::string getLoginInfoField(const std::string& key) const;
    std::string getToken() const { return getLoginInfoField("token"); }
    std::string getUserId() const { return getLoginInfoField("userId"); }
    std::string getNickName() const { return getLoginInfoField("nickName"); }
    std::string getLogin() const { return getLoginInfoField("login"); }
    // The launcher's app id, else the build's default.
    std::string getAppId() const;
    std::string getClientId() const;

private:
    std::unique_ptr<VKPImpl> impl_;
};

} // namespace vkp
