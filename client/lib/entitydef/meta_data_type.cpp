#include "entitydef/meta_data_type.h"

#include <map>

namespace OV {

namespace {

using Registry = std::map<std::string, MetaDataType*>;

// Made by the first registration and freed with the last entry, so static
// meta types may register and deregister in any order around it.
Registry*& registry()
{
    static Registry* instance = nullptr;
    return instance;
}

} // namespace

void MetaDataType::registerType(MetaDataType* metaType)
{
    registerAs(metaType->name(), metaType);
}

void MetaDataType::registerAs(const char* name, MetaDataType* metaType)
{
    Registry*& map = registry();
    if (map == nullptr) {
        map = new Registry;
    }
    (*map)[name] = metaType;
}

void MetaDataType::deregister(MetaDataType* metaType)
{
    Registry*& map = registry();
    if (map == nullptr) {
        return;
    }
    std::erase_if(*map, [metaType](const auto& entry) { return entry.second == metaType; });
    if (map->empty()) {
        delete map;
        map = nullptr;
    }
}

MetaDataType* MetaDataType::find(const std::string& name)
{
    Registry* map = registry();
    if (map == nullptr) {
        return nullptr;
    }
    const auto found = map->find(name);
    return found != map->end() ? found->second : nullptr;
}

} // namespace OV
