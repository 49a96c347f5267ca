#pragma once

// Every user data object type of "scripts/user_data_objects.xml", by name.

#include <map>
#include <memory>
#include <string>

#include "entitydef/user_data_object_description.h"

namespace OV {

class UserDataObjectDescriptionMap {
public:
    // True when every listed definition parsed; those that failed are left
    // out, the others kept. A name listed twice keeps the later parse.
    bool parse(DataSectionPtr section);

    const std::map<std::string, std::unique_ptr<UserDataObjectDescription>>& descriptions() const
    {
        return descriptions_;
    }

    // Hands the descriptions over; the map is empty afterwards.
    std::map<std::string, std::unique_ptr<UserDataObjectDescription>> release() { return std::move(descriptions_); }

private:
    std::map<std::string, std::unique_ptr<UserDataObjectDescription>> descriptions_;
};

} // namespace OV
