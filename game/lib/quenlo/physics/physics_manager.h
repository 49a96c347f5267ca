#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cstdmf/vector3.h"
#include "quenlo/physics/body_physics.h"
#include "quenlo/physics/ship_physics.h"

namespace Physics {

// Body ids: slot in bits 0-23, kind in bits 24-25, generation above.
inline constexpr uint64_t kPlainBodyKind = 1;
inline constexpr uint64_t kShipKind = 3;
inline constexpr uint64_t bodyKind(uint64_t id)
{
    return (id >> 24) & 3;
}
inline constexpr bool isShipId(uint64_t id)
{
    return bodyKind(id) == kShipKind;
}

// The one owner of every physics body; everything outside reaches a body by
// its id. No lock: the table belongs to the main thread, apart from the
// lookups of a running simulation, which table changes wait for.
class PhysicsManager {
public:
    static PhysicsManager& instance();

    PhysicsManager();
    ~PhysicsManager();
    PhysicsManager(const PhysicsManager&) = delete;
    PhysicsManager& operator=(const PhysicsManager&) = delete;

    uint64_t createBodyPhysics();
    uint64_t createShipPhysics();
    void initBody(uint64_t id, const PhysicsSpacePtr& space, const CollisionModelPtr& model);
    // By slot only: a stale id gives whatever body holds the slot now.
    BodyPhysics* getBodyPhysics(uint64_t id) const;
    // Only a ship: a plain body that took over a ship's slot is not one.
    ShipPhysics* getShipPhysics(uint64_t id) const;
    bool deletePhysics(uint64_t id);
    uint32_t count() const;
    void clear();
    // Sets mass, elasticity and friction, the volume coming from the model;
    // a mass not above float epsilon is refused with a log line.
    void setup(uint64_t id, float mass, float elasticity, float friction);

    void callTerrainCollision(uint64_t id);
    void callShipCollision(uint64_t id);
    void callShipCollisionWith(uint64_t id, uint64_t otherId, const Vector3& ownVelocity, const Vector3& otherVelocity,
                               const std::vector<Vector3>& points, const std::vector<Vector3>& otherPoints);

    // The state dump of a body: 72 bytes, 88 for a ship; empty when the id
    // names no body.
    std::string dumpState(uint64_t id) const;
    enum class RestoreResult { Restored, NoBody, SizeMismatch };
    RestoreResult restoreState(uint64_t id, std::string_view dump);
    void copyShipState(uint64_t sourceId, uint64_t targetId);
    // Where the ship would be after `time` seconds with nothing else acting
    // on it, world units; none when the id names no ship.
    std::optional<Vector3> farseerPhysics(uint64_t id, float time);

    bool logEnabled = false;

private:
    uint32_t takeSlot();
    uint64_t place(std::unique_ptr<BodyPhysics> body, uint64_t kind);

    std::vector<std::unique_ptr<BodyPhysics>> bodies_;
    int32_t freeSlot_ = -1;
    int32_t freeCount_ = 0;
    uint64_t idCounter_ = 1;
};

} // namespace Physics
