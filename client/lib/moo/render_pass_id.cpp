#include "moo/render_pass_id.h"

#include <map>
#include <mutex>
#include <string>

namespace Moo {

namespace {

struct PassRegistry {
    std::mutex mutex;
    // Keyed by the name itself, so two names never share an index.
    std::map<std::string, uint32_t, std::less<>> indices;
};

PassRegistry& registry()
{
    static PassRegistry* instance = new PassRegistry;
    return *instance;
}

} // namespace

uint32_t getRenderPassID(std::string_view passName)
{
    PassRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.indices.find(passName);
    if (found != r.indices.end())
        return found->second;
    const auto index = static_cast<uint32_t>(r.indices.size());
    r.indices.emplace(passName, index);
    return index;
}

const uint32_t shipUnwrapperPassID = getRenderPassID("ShipUnwrapperToParabaloidUV");

} // namespace Moo
