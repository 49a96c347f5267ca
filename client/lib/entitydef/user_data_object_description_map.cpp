#include "entitydef/user_data_object_description_map.h"

#include "cstdmf/log.h"

namespace OV {

bool UserDataObjectDescriptionMap::parse(DataSectionPtr section)
{
    constexpr const char* kCategory = "UserDataObjectDescriptionMap";
    if (!section) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory, "UserDataObjectDescriptionMap::parse: pSection is NULL\n");
        return false;
    }
    bool ok = true;
    for (DataSectionPtr child : *section) {
        const std::string name = child->sectionName();
        auto description = std::make_unique<UserDataObjectDescription>();
        if (!description->parse(name, nullptr)) {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "UserDataObjectDescriptionMap: Failed to load or parse def for UserDataObject %s\n", name);
            ok = false;
            continue;
        }
        descriptions_[name] = std::move(description);
    }
    return ok;
}

} // namespace OV
