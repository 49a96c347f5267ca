#include "quenlo/physics/pyPhysics/world_sources.h"

namespace Physics::pyPhysics {

namespace {
const WorldSources* installed = nullptr;
} // namespace

void setWorldSources(const WorldSources* sources)
{
    installed = sources;
}

const WorldSources* worldSources()
{
    return installed;
}

} // namespace Physics::pyPhysics
