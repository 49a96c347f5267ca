#pragma once

// The description of one user data object type, read from
// "scripts/user_data_object_defs/<name>.def": its properties (no
// distribution flags) and the domain that implements it. Only CLIENT types
// become script types on the client.

#include <cstdint>

#include "entitydef/base_user_data_object_description.h"

namespace OV {

class UserDataObjectDescription final : public BaseUserDataObjectDescription {
public:
    enum Domain : int32_t { kBase = 1, kCell = 2, kClient = 4 };

    UserDataObjectDescription() { setDescriptionType(4); }

    // Every file of the chain sets the domain again; the type's own file
    // comes last and decides.
    bool parseInterface(DataSectionPtr section, const std::string& interfaceName) override;
    bool parseProperties(DataSectionPtr section) override;
    std::string definitionsDir() const override { return "scripts/user_data_object_defs"; }

    // 0 when the Domain text is not recognised.
    int32_t domain() const { return domain_; }

private:
    int32_t domain_ = 0;
};

} // namespace OV
