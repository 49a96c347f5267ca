#pragma once

// The script face of a fast pitch list (PyFastPitches): made only by an
// ammunition's getFastPitches, answering getFast.

#include "pyscript/py_object_plus.h"
#include "quenlo/gamelogic/reverse_ballistics/fast_pitches.h"

class PyFastPitches final : public PyObjectPlus {
public:
    explicit PyFastPitches(const ReverseBallistics::FastPitchList& list);

    float getFast(const Vector3& shooter, const Vector3& target, float limit) const;
    float maxPitch() const { return list_.maxPitch(); }

    static PyTypeObject s_type_;

private:
    ReverseBallistics::FastPitchList list_;
};
