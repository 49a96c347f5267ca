#pragma once

#include <cstdint>
#include <vector>

#include "cstdmf/vector3.h"
#include "quenlo/physics/body_physics.h"
#include "quenlo/physics/contacts.h"

namespace Concurrency {
struct TaskContext;
}

namespace Physics {

class PhysicsManager;

struct ShipContactRecord {
    uint64_t ownId = 0;
    uint64_t otherId = 0;
    Vector3 ownVelocity;
    Vector3 otherVelocity;
    std::vector<Vector3> points;
    std::vector<Vector3> otherPoints;
};

// What touched what during a simulation; an id enters once per sub-step in
// which its contact exists.
struct PhysicsSimulationResults {
    std::vector<uint64_t> bodyTerrainIds;
    std::vector<uint64_t> shipTerrainIds;
    std::vector<uint64_t> bodyShipIds;
    std::vector<ShipContactRecord> shipContacts;

    void clear();
};

using ContactCallback = void (*)(float dt, const CollisionContact& contact, BodyPhysics* a, BodyPhysics* b);

inline constexpr uint32_t kContactCapacity = 65536;
// At most this many sub-steps per call, whatever the rate and time scale.
inline constexpr uint32_t kMaxSubSteps = 1000;

// The fixed-step loop over the bodies, with the remainder carried from
// call to call; returns the number of sub-steps run. Uses process-wide
// scratch: one loop at a time (simulations and look-aheads wait for a
// pending one).
uint32_t simulateFixedSteps(float dt, const std::vector<BodyPhysics*>& bodies, PhysicsSimulationResults* results,
                            ContactCallback callback);
uint32_t findContacts(const std::vector<BodyPhysics*>& bodies, PhysicsSimulationResults* results);
void addContacts(BodyPhysics* a, BodyPhysics* b, const CollisionContact* contacts, uint32_t count,
                 PhysicsSimulationResults& results);
void integratePosition(BodyPhysics& body, float dt);
void updateSleep(BodyPhysics& body);
// The contacts of the last sub-step, physics units.
const CollisionContact* lastContacts();

float simulationRemainder();
void setSimulationRemainder(float remainder);

// Blocks until the simulation job started last has finished; nothing to do
// when none is pending. Main thread.
void waitForPendingSimulation();

// Advances a set of bodies by a frame's time on a worker of the immediate
// queue (`simulate`), then hands the results to the scripts and runs the
// ships' map-border zones on the main thread (`apply`).
class PhysicsSimulator {
public:
    PhysicsSimulator();
    explicit PhysicsSimulator(PhysicsManager& manager);
    // Waits for its own running job.
    ~PhysicsSimulator();
    PhysicsSimulator(const PhysicsSimulator&) = delete;
    PhysicsSimulator& operator=(const PhysicsSimulator&) = delete;

    bool prepare(const std::vector<uint64_t>& ids);
    // False when prepare fails (the job is then not started).
    bool simulate(float dt, const std::vector<uint64_t>& ids);
    void apply();

    void dispatchCallbacks();
    void applyResults(float dt, const std::vector<uint64_t>& shipIds);

    const std::vector<BodyPhysics*>& bodies() const { return bodies_; }
    const std::vector<uint64_t>& shipIds() const { return shipIds_; }
    const PhysicsSimulationResults& results() const { return results_; }

private:
    static void runJob(const Concurrency::TaskContext* context);
    void reset();

    PhysicsManager& manager_;
    float dt_ = 0.f;
    std::vector<BodyPhysics*> bodies_;
    std::vector<uint64_t> shipIds_;
    PhysicsSimulationResults results_;
    ContactCallback contactCallback_ = nullptr;
    bool jobPending_ = false;
};

} // namespace Physics
