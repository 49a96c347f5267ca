#include "resmgr/data_section.h"

std::string DataSection::readString(std::string_view tagPath, const std::string& defaultValue)
{
    const DataSectionPtr child = openSection(tagPath);
    return child ? child->asString(defaultValue) : defaultValue;
}
