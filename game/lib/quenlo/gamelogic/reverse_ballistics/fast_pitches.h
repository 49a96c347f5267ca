#pragma once

// A list of 40 gun pitches over a range of distances for one pitch range
// and shooter height, built once from an ammunition's pitch table for quick
// aiming.

#include <array>

#include "cstdmf/vector3.h"
#include "quenlo/gamelogic/reverse_ballistics/pitch_table.h"

namespace ReverseBallistics {

class FastPitchList {
public:
    static constexpr int kCount = 40;

    // Pitches between lo and hi (radians) at distances spread evenly from the
    // range at lo to the range at hi, for a shooter `height` above the target.
    FastPitchList(const PitchTable& table, const PitchCorrection& correction, float lo, float hi, float height);

    // The negated pitch from `shooter` to `target` for the horizontal
    // distance between them, lowered by the elevation angle, kept between
    // -limit and the first entry; 0 for a target closer than 0.1.
    float pitchForDistance(Vector3 shooter, const Vector3& target, float limit) const;

    float maxPitch() const { return maxPitch_; }
    float minDistance() const { return minDistance_; }
    float maxDistance() const { return maxDistance_; }
    // Entry i belongs to minDistance + (maxDistance - minDistance) i / 39; the
    // pitches are stored negated.
    const std::array<float, kCount>& pitches() const { return pitches_; }

private:
    float maxPitch_ = 0.f;
    float minDistance_ = 0.f;
    float maxDistance_ = 0.f;
    std::array<float, kCount> pitches_{};
};

} // namespace ReverseBallistics
