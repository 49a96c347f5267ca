// Feeds arbitrary bytes to the splash file reader; a file that loads must
// also build its tree and answer a box and a ray query.
#include <cstddef>
#include <cstdint>

#include "cstdmf/log.h"
#include "quenlo/physics/splash_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        Logging::appLogger().dropSinks();
        return true;
    }();
    (void)quiet;
    Physics::SplashMesh mesh;
    if (mesh.load(reinterpret_cast<const char*>(data), size) && !mesh.nodes().empty()) {
        static Physics::SplashBoxHit boxes[Physics::kSplashQueryCapacity];
        static Physics::SplashRayHit rays[Physics::kSplashQueryCapacity];
        (void)mesh.intersectBox({-1, -1, -1}, {1, 1, 1}, boxes);
        (void)mesh.intersectRay(0, {0, 0, -100}, {0, 0, 1}, rays, Physics::kSplashQueryCapacity);
    }
    return 0;
}
