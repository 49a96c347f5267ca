#include "resmgr/skeleton_prototype.h"

namespace resmgr {
namespace {

const PrototypeRegistration<Moo::SkeletonPrototype> registration;

} // namespace

bool PrototypeType<Moo::SkeletonPrototype>::build(Moo::SkeletonPrototype& record, ResourceID id)
{
    const Loader load = loader.get();
    if (load == nullptr) {
        logMissingLoader("SkeletonPrototype");
        return false;
    }
    return load(record, id);
}

} // namespace resmgr
