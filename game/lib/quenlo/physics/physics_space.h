#pragma once

#include <cstdint>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"

namespace Physics {

struct ObstacleQuadTree;

// The space a body lives in, as the physics sees it: the body holds a
// counted reference, the script face reads the id, and the contact search
// reads the obstacles filed in the space's square columns. Chunk spaces
// implement it.
class PhysicsSpace : public SafeReferenceCountBase<StandardDeleter> {
public:
    virtual uint32_t spaceId() const = 0;
    // The side length of a column, world units.
    virtual float columnSize() const = 0;
    // The obstacles of the column at integer column coordinates, without
    // creating the column; null when there is none.
    virtual const ObstacleQuadTree* columnObstacles(int32_t x, int32_t z) const = 0;
};

using PhysicsSpacePtr = SmartPointer<PhysicsSpace>;

} // namespace Physics
