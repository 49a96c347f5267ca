#include "resmgr/model_prototype.h"

#include <mutex>

#include "resmgr/ov_resource.h"

namespace resmgr {
namespace {

const PrototypeRegistration<model::ModelPrototype> modelRegistration;
const PrototypeRegistration<model::MiscSettingsPrototype> miscSettingsRegistration;

} // namespace

bool PrototypeType<model::ModelPrototype>::build(model::ModelPrototype& record, ResourceID id)
{
    const Loader load = loader.get();
    if (load == nullptr) {
        logMissingLoader("ModelPrototype");
        return false;
    }
    return load(record, id, OVResource::findPrototype(id));
}

} // namespace resmgr

namespace model {

const MiscSettingsPrototype* miscSettings(resmgr::PrototypeDatabase& database)
{
    ResourceID id;
    {
        OVResource* resource = OVResource::instance();
        std::unique_lock<OVResource::Lock> lock;
        if (resource != nullptr)
            lock = std::unique_lock<OVResource::Lock>(resource->pathsLock);
        id = database.pathsStorage().addPath(kMiscSettingsPath);
    }
    return database.getPrototype<MiscSettingsPrototype>(id);
}

} // namespace model
