#include "quenlo/gamelogic/reverse_ballistics/fast_pitches.h"

#include <algorithm>
#include <cmath>

namespace ReverseBallistics {

FastPitchList::FastPitchList(const PitchTable& table, const PitchCorrection& correction, float lo, float hi,
                             float height)
    : maxPitch_(hi)
{
    const AmmoKey& key = table.key();
    minDistance_ = Ballistics::trajectoryDistance(key.mass, key.diameter, key.airDragCoeff, key.speed, height, lo);
    maxDistance_ = Ballistics::trajectoryDistance(key.mass, key.diameter, key.airDragCoeff, key.speed, height, hi);
    // The shooter `height` above a target at 0.
    const float column = heightColumn(height, 0.f);
    for (int i = 0; i < kCount; ++i) {
        const float x = (maxDistance_ - minDistance_) * float(i) * 0.025641026f + minDistance_;
        const float p = correction.correctPitch(table.pitchAt(x, column), x);
        pitches_[size_t(i)] = -std::min(std::max(p, lo), hi);
    }
}

float FastPitchList::pitchForDistance(Vector3 shooter, const Vector3& target, float limit) const
{
    const float dx = target.x - shooter.x;
    const float dz = target.z - shooter.z;
    float x = std::sqrt(dx * dx + dz * dz);
    if (x < minDistance_) {
        if (x < 0.1f) {
            return 0.f;
        }
        shooter.y = shooter.y + (shooter.y - target.y) * minDistance_ / x;
        x = minDistance_;
    }
    const float f = (x - minDistance_) * 39.f / (maxDistance_ - minDistance_);
    // The index is clamped before the conversion: a list whose distances are
    // equal, or a target far beyond them, gives no out-of-range integer.
    const float clamped = std::isnan(f) ? 0.f : std::clamp(f, -1.f, float(kCount));
    const int i = int(clamped);
    const float t = clamped - float(i);
    int upper = std::min(i + 1, kCount - 1);
    int lower = std::clamp(i, 0, kCount - 1);
    if (i + 1 < 0) {
        upper = 0;
        lower = 0;
    }
    float v = t * pitches_[size_t(upper)] + (1.f - t) * pitches_[size_t(lower)];
    const float m = 0.5f * x / maxDistance_ + 0.7f;
    const float factor = m >= 1.f ? std::min(m, 1.2f) : 1.f;
    v = v - std::atan2(shooter.y, x) * factor;
    return std::max(-limit, std::min(v, pitches_[0]));
}

} // namespace ReverseBallistics
