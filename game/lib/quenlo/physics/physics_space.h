#pragma once

#include <cstdint>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"

namespace Physics {

// The space a body lives in, as the physics sees it: the body holds a
// counted reference and the script face reads the id. Chunk spaces
// implement it.
class PhysicsSpace : public SafeReferenceCountBase<StandardDeleter> {
public:
    virtual uint32_t spaceId() const = 0;
};

using PhysicsSpacePtr = SmartPointer<PhysicsSpace>;

}  // namespace Physics
