// Feeds arbitrary bytes to the collision-model blob reader; a blob that
// loads must also answer its validity, volume and inertia.
#include <cstddef>
#include <cstdint>

#include "cstdmf/log.h"
#include "quenlo/physics/collision_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        Logging::appLogger().dropSinks();
        return true;
    }();
    (void)quiet;
    Physics::CollisionModelPtr model(new Physics::CollisionModel);
    if (model->load(data, size)) {
        (void)model->isValid();
        Vector3 centre;
        (void)model->volume(&centre);
        (void)model->inertiaTensor({1, 1, 1}, {0, 0, 0});
    }
    return 0;
}
