#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "cstdmf/vector4.h"
#include "cstdmf/vector_math.h"

// A curve of keys sorted by strictly increasing time, evaluated with cubic
// Hermite interpolation or held steps. T is float or a vector type; with
// NormaliseResult the 4-component result is scaled to unit length (rotations).
template <typename T, bool NormaliseResult = false>
class KeyframeCurve {
public:
    // Tangent mode of a key: the lowest byte applies on entering the key, the
    // second byte on leaving it.
    static constexpr uint32_t stepMode = 2;
    static constexpr float timeEpsilon = 0.0004f;

    struct Key {
        float time = 0.f;
        T value{};
        T inTangent{};
        T outTangent{};
        uint32_t tangentMode = 0;

        uint32_t enteringMode() const { return tangentMode & 0xFF; }
        uint32_t leavingMode() const { return (tangentMode >> 8) & 0xFF; }
    };

    const std::vector<Key>& keys() const { return keys_; }

    // Index of the inserted key, or -1 when a key with the same time exists.
    int32_t insertKey(const Key& key)
    {
        const auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                                         [](const Key& k, float time) { return k.time < time; });
        if (at != keys_.end() && at->time == key.time)
            return -1;
        const auto inserted = keys_.insert(at, key);
        return static_cast<int32_t>(inserted - keys_.begin());
    }

    // Times outside the keys clamp to the first or the last key. A curve of
    // fewer than two keys yields its one value, or T{} when it has none.
    T evaluate(float time) const
    {
        const size_t n = keys_.size();
        if (n == 0)
            return T{};
        if (n == 1)
            return finish(keys_.front().value);

        const float first = keys_.front().time;
        const float a = (time < first || std::isnan(time)) ? first : std::min(time, keys_.back().time);
        const size_t c = static_cast<size_t>(
            std::upper_bound(keys_.begin(), keys_.end(), a, [](float t, const Key& k) { return t < k.time; }) -
            keys_.begin());
        const Key& right = keys_[std::min(c, n - 1)];
        const Key& left = keys_[c == n ? n - 2 : c - 1];

        const float dt = right.time - left.time;
        float s = 0.f;
        T m0{};
        T m1{};
        if (std::fabs(dt) >= timeEpsilon) {
            s = (a - left.time) / dt;
            m0 = left.outTangent * dt;
            m1 = right.inTangent * dt;
        }

        if (left.leavingMode() == stepMode || right.enteringMode() == stepMode) {
            const bool reached = std::fabs(a - right.time) < timeEpsilon || a > right.time;
            return finish(reached ? right.value : left.value);
        }

        const float s2 = s * s;
        const float s3 = s2 * s;
        return finish(left.value * (2.f * s3 - 3.f * s2 + 1.f) + m0 * (s3 - 2.f * s2 + s) +
                      right.value * (3.f * s2 - 2.f * s3) + m1 * (s3 - s2));
    }

private:
    static T finish(const T& value)
    {
        if constexpr (NormaliseResult) {
            const float d = dot(value, value);
            if (std::isinf(d)) {
                const float nan = std::numeric_limits<float>::quiet_NaN();
                return T{nan, nan, nan, nan};
            }
            const float length = std::sqrt(d);
            if (length == 0.f)
                return T{};
            return value / length;
        } else {
            return value;
        }
    }

    std::vector<Key> keys_;
};

// Rotations are 4-vectors normalised after interpolation.
using RotationCurve = KeyframeCurve<Vector4, true>;
