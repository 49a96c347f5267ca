#include "entitydef/user_data_object_description.h"

#include <algorithm>
#include <cctype>

#include "cstdmf/log.h"

namespace OV {

namespace {

constexpr const char* kCategory = "DataDescription";

} // namespace

bool UserDataObjectDescription::parseInterface(DataSectionPtr section, const std::string& interfaceName)
{
    if (!section) {
        return false;
    }
    const bool ok = BaseUserDataObjectDescription::parseInterface(section, interfaceName);
    std::string text = section->readString("Domain");
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    if (text == "BASE") {
        domain_ = kBase;
    } else if (text == "CELL") {
        domain_ = kCell;
    } else if (text == "CLIENT") {
        domain_ = kClient;
    } else if (text.empty()) {
        domain_ = kCell;
        OV_LOG_TEXT(Logging::Level::Info, kCategory,
                    "UserDataObjectDescription::parseInterface:domain not set for user data object default is cell");
    }
    return ok;
}

bool UserDataObjectDescription::parseProperties(DataSectionPtr section)
{
    if (!section) {
        return true;
    }
    for (DataSectionPtr child : *section) {
        DataDescription property;
        if (!property.parse(child, name(), nullptr, DataDescription::kNoFlags)) {
            OV_LOGF(Logging::Level::Info, kCategory, "Error parsing properties for %s\n", name());
            return false;
        }
        if (findProperty(property.name().c_str()) != nullptr) {
            OV_LOGF(Logging::Level::Info, kCategory,
                    "UserDataObjectDescription::parseProperties: property %s.%s is being overridden.\n", name(),
                    property.name());
        }
        addProperty(std::move(property));
    }
    return true;
}

} // namespace OV
