// Restores a plain body from the first 72 bytes and a ship from the first 88
// bytes of the input (the state dumps scripts keep and servers send), then
// simulates both, side by side in one space, for a second.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cstdmf/log.h"
#include "quenlo/physics/contact_impulses.h"
#include "quenlo/physics/physics_manager.h"
#include "quenlo/physics/physics_simulator.h"
#include "quenlo/physics/tests/fake_space.h"
#include "quenlo/physics/tests/test_models.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        Logging::appLogger().dropSinks();
        return true;
    }();
    (void)quiet;
    if (size < 88) {
        return 0;
    }
    static const Physics::CollisionModelPtr hull = PhysicsTest::model({PhysicsTest::cubeAt(-1, -1, -1, 2.f)});
    static const Physics::PhysicsSpacePtr space(new PhysicsTest::FakeSpace);
    Physics::PhysicsManager& manager = Physics::PhysicsManager::instance();
    const uint64_t body = manager.createBodyPhysics();
    const uint64_t ship = manager.createShipPhysics();
    for (uint64_t id : {body, ship}) {
        manager.initBody(id, space, hull);
        manager.getBodyPhysics(id)->setup(1000.f, 0.5f, 0.5f, 0.f);
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    manager.restoreState(body, bytes.substr(0, 72));
    manager.restoreState(ship, bytes.substr(0, 88));
    const std::vector<Physics::BodyPhysics*> bodies{manager.getBodyPhysics(body), manager.getBodyPhysics(ship)};
    Physics::PhysicsSimulationResults results;
    Physics::setSimulationRemainder(0.f);
    Physics::simulateFixedSteps(0.5f, bodies, &results, Physics::resolveContact);
    Physics::simulateFixedSteps(0.5f, bodies, &results, Physics::resolveContact);
    manager.clear();
    return 0;
}
