#include "resmgr/material_prototype.h"

namespace resmgr {
namespace {

const PrototypeRegistration<Moo::MaterialPrototype> registration;

} // namespace

bool PrototypeType<Moo::MaterialPrototype>::build(Moo::MaterialPrototype& record, ResourceID id)
{
    const Loader load = loader.get();
    if (load == nullptr) {
        logMissingLoader("MaterialPrototype");
        return false;
    }
    return load(record, id);
}

void checkMaterialArrays(Moo::MaterialPrototype& record)
{
    packing::Error ignored;
    packing::release(record, ignored);
}

} // namespace resmgr
