#include "visual_scripts_system/nodes/nodes_registrator.h"

#include <mutex>
#include <shared_mutex>

#include <unordered_map>

namespace vs {

namespace categories {
const Category python{"Python", 0xFF3776ABu, "P", 1};
const Category integers{"Integers", 0xFF2E7D32u, "INT", 1};
const Category variable{"Variable", 0xFF6A1B9Au, "VAR", 0};
const Category event{"Event", 0xFFC62828u, "EV", 1};
const Category fx{"Fx", 0xFFEF6C00u, "FX", 1};
const Category logPrint{"Log print", 0xFF616161u, "LP", 1};
const Category strings{"Strings", 0xFF00838Fu, "ST", 1};
const Category weather{"Weather", 0xFF1565C0u, "W", 1};
const Category flow{"Flow", 0xFFF9A825u, "FL", 1};
} // namespace categories

namespace {

struct Registry {
    std::shared_mutex mutex;
    std::unordered_map<std::string, NodesRegistrator::NodeType, FnvHash, std::equal_to<>> types;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

void NodesRegistrator::registerFactory(const Category& category, std::string_view name, Factory factory)
{
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    NodeType& entry = r.types[std::string(name)];
    entry.factory = std::move(factory);
    entry.category = &category;
}

std::unique_ptr<BaseNode> NodesRegistrator::create(std::string_view name)
{
    Factory factory;
    {
        Registry& r = registry();
        std::shared_lock lock(r.mutex);
        const auto found = r.types.find(name);
        if (found == r.types.end()) {
            return nullptr;
        }
        // A copy: a script factory may run script code, which may register.
        factory = found->second.factory;
    }
    return factory();
}

const Category* NodesRegistrator::categoryOf(std::string_view name)
{
    Registry& r = registry();
    std::shared_lock lock(r.mutex);
    const auto found = r.types.find(name);
    return found == r.types.end() ? nullptr : found->second.category;
}

} // namespace vs
