#include "resmgr/visual_prototype.h"

namespace resmgr {
namespace {

const PrototypeRegistration<Moo::VisualPrototype> registration;

} // namespace

void PrototypeType<Moo::VisualPrototype>::clear(Moo::VisualPrototype& record)
{
    // The ids of the geometry files are the loader's to set.
    record.boundingBox.min = record.boundingBox.max = Vector3();
    record.boundingBox.padding0 = record.boundingBox.padding1 = 0;
    record.renderSetsCount = 0;
    record.padding = 0;
    record.renderSets = nullptr;
}

bool PrototypeType<Moo::VisualPrototype>::build(Moo::VisualPrototype& record, ResourceID id)
{
    const Loader load = loader.get();
    if (load == nullptr) {
        logMissingLoader("VisualPrototype");
        return false;
    }
    return load(record, id);
}

} // namespace resmgr
