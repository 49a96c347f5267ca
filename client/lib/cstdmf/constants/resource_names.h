#pragma once

#include <string_view>

#include "cstdmf/vector3.h"

// The description file of a sound modification.
inline constexpr std::string_view soundModificationFile = "mod.xml";

// The default corner pair of a new visual-prototype record is
// (-visualPrototypeExtent, visualPrototypeExtent).
inline constexpr Vector3 visualPrototypeExtent{360.f, 360.f, 360.f};
