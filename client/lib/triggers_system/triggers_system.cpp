#include "triggers_system/triggers_system.h"

#include <limits>

#include "cstdmf/log.h"
#include "cstdmf/math_helpers.h"
#include "cstdmf/matrix_math.h"
#include "visual_scripts_system/system.h"

namespace Triggers {

namespace {

// The axis-aligned world box of a local box carried by a transform.
BoundingBox worldBox(const BoundingBox& local, const Matrix& transform)
{
    const Vector4 corner = transformPoint(local.min, transform);
    BoundingBox result;
    result.min = Vector3{corner.x / corner.w, corner.y / corner.w, corner.z / corner.w};
    result.max = result.min;
    const float extent[3] = {local.max.x - local.min.x, local.max.y - local.min.y, local.max.z - local.min.z};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const float step = extent[i] * transform.m[i][j];
            (step > 0.f ? result.max[j] : result.min[j]) += step;
        }
    }
    return result;
}

} // namespace

TriggersSystem::TriggersSystem(vs::System& scripts) : scripts_(scripts)
{
    positionOfId_.fill(kUnused);
    for (size_t i = 0; i < kMaxTriggers; ++i) {
        idAt_[i] = uint16_t(i + 1);
    }
    triggers_.reserve(kMaxTriggers);
}

void TriggersSystem::setPlayerData(size_t id, std::shared_ptr<const PlayerModel> model)
{
    if (playerData_.set) {
        OV_LOG(Logging::Level::Error, "Triggers", "previous player data with id {} not cleared before assigning new\n",
               playerData_.id);
    }
    playerData_.id = id;
    playerData_.model = std::move(model);
    playerData_.set = true;
}

void TriggersSystem::clearPlayerData()
{
    playerData_.set = false;
    playerData_.model.reset();
}

uint16_t TriggersSystem::addTrigger(std::string name, const Matrix& transform)
{
    if (triggers_.size() >= kMaxTriggers) {
        OV_LOG(Logging::Level::Error, "Triggers", "can't add trigger {}: all {} trigger ids are in use\n", name,
               kMaxTriggers);
        return 0;
    }
    const size_t position = triggers_.size();
    const uint16_t id = idAt_[position];
    triggers_.push_back({std::move(name), transform, false});
    positionOfId_[id] = uint16_t(position);
    return id;
}

void TriggersSystem::removeTrigger(uint16_t id)
{
    if (id == 0 || id > kMaxTriggers || positionOfId_[id] == kUnused) {
        return;
    }
    const size_t position = positionOfId_[id];
    const size_t last = triggers_.size() - 1;
    if (position != last) {
        triggers_[position] = std::move(triggers_[last]);
        idAt_[position] = idAt_[last];
        positionOfId_[idAt_[position]] = uint16_t(position);
    }
    triggers_.pop_back();
    idAt_[last] = id;
    positionOfId_[id] = kUnused;
}

void TriggersSystem::update()
{
    if (!playerData_.set || !playerData_.model) {
        return;
    }
    // A model without a box lies inside no trigger.
    const std::optional<BoundingBox> local = playerData_.model->localBoundingBox();
    const std::optional<BoundingBox> box =
        local ? std::optional<BoundingBox>(worldBox(*local, playerData_.model->worldTransform())) : std::nullopt;
    for (Trigger& trigger : triggers_) {
        const bool inside = box.has_value() && obbOverlapsAabb(trigger.transform, *box);
        if (inside == trigger.active) {
            continue;
        }
        const Vector3 origin{trigger.transform.m[3][0], trigger.transform.m[3][1], trigger.transform.m[3][2]};
        scripts_.invoke(trigger.name, {{"origin", vs::Variant(origin)},
                                       {"activated", vs::Variant(vs::FlowType{inside})},
                                       {"deactivated", vs::Variant(vs::FlowType{!inside})}});
        trigger.active = inside;
    }
}

} // namespace Triggers
