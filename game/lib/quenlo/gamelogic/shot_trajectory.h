#pragma once

// Quenlo.ShotTrajectory: the computed trajectory of one shot, replayed in
// time. Scripts build it from a dictionary of shot parameters and call
// update with the frame time; its read-only attributes give the true
// position, direction, pitch and speed of the shell, the flattened position
// and direction for display, and the time left.

#include <cstdint>
#include <vector>

#include "cstdmf/vector3.h"
#include "pyscript/py_object_plus.h"
#include "quenlo/gamelogic/ballistics.h"

class PyShotTrajectory final : public PyObjectPlus {
public:
    // `samples` holds at least two samples.
    PyShotTrajectory(const Ballistics::SampleArray& samples, float shooterHeight, float hitDistance);

    // Advances by dt seconds; the time left.
    float update(float dt);

    bool isFinished() const;
    float remainingHitDistance() const;
    const std::vector<Ballistics::TrajectorySample>& samples() const { return samples_; }

    static PyTypeObject s_type_;

private:
    friend struct ShotTrajectoryAttributes;

    // The normalised direction of segment k (clamped to the last segment),
    // raw or with heights flattened from the current minimum height.
    Vector3 segmentDirection(uint64_t k) const;
    Vector3 flattenedSegmentDirection(uint64_t k) const;

    std::vector<Ballistics::TrajectorySample> samples_;
    Vector3 truePosition_;
    Vector3 trueDirection_;
    Vector3 position_;
    Vector3 direction_;
    float flatteningMinHeight_ = 0.f;
    float shooterHeight_ = 0.f;
    float hitDistance_ = 0.f;
    float speed_ = 0.f;
    float timeLeft_ = 0.f;
    float elapsed_ = 0.f;
    float truePitch_ = 0.f;
    uint64_t segment_ = 0;
};

namespace Ballistics {

// A float attribute of a script object: 0 with the lookup's error pending
// when it is missing, 0 with RuntimeError "<name> wrong type" when it is not
// a float (an int is not one).
float getFloatAttribute(PyObject* object, const char* name);

} // namespace Ballistics
