#pragma once

// Quenlo.GunRotator: the script face of a gun mount's rotator. It holds the
// mount's gun parameter object and its turret and barrel nodes, and writes
// the turret's yaw and the barrels' pitch into the nodes' local matrices.

#include <vector>

#include "pyscript/py_object_plus.h"
#include "pyscript/script_object.h"
#include "quenlo/gamelogic/gun_rotator.h"

class PyGunRotator final : public PyObjectPlus, private Ballistics::GunNodeWriter {
public:
    // Reads the parameter object (held from here on) at once.
    PyGunRotator(ScriptObject params, float yawSpeedDegrees);

    static PyObject* New(ScriptObject params, float yawSpeedDegrees);

    // Reads the held parameter object again.
    void updateParams(float yawSpeedDegrees);

    Ballistics::GunRotator& rotator() { return rotator_; }
    const Ballistics::GunRotator& rotator() const { return rotator_; }
    std::vector<ScriptObject>& turretNodes() { return turretNodes_; }
    std::vector<ScriptObject>& barrelNodes() { return barrelNodes_; }

    static PyTypeObject s_type_;

private:
    void applyNodes(float nodesYaw, float pitch) override;

    ScriptObject params_;
    std::vector<ScriptObject> turretNodes_;
    std::vector<ScriptObject> barrelNodes_;
    Ballistics::GunRotator rotator_;
};

namespace Ballistics {

// The rotator's view of a gun parameter object: the sectors read silently,
// the pitch and dead-zone attributes with their errors printed and cleared.
GunMountParams readGunMountParams(PyObject* params);

} // namespace Ballistics
