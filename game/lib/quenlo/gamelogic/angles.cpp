#include "quenlo/gamelogic/angles.h"

#include <cmath>
#include <cstdint>

namespace Math {

namespace {

constexpr float kInverseTurn = 0.15915494f;
constexpr float kTurn = 6.2831855f;
constexpr float kHalfTurn = 3.1415927f;
constexpr float kEpsilon = 1e-6f;
constexpr float kDegreesPerRadian = 57.29578f;

// a and b differ by at least the tolerance.
bool apart(float a, float b)
{
    return std::fabs(a - b) >= kEpsilon;
}

// More than half a turn above, beyond the tolerance.
bool moreThanHalfTurnAbove(float high, float low)
{
    return high - low > kHalfTurn && std::fabs(high - low - kHalfTurn) >= kEpsilon;
}

} // namespace

float wrapAngle(float x)
{
    const float q = x * kInverseTurn;
    // The floor by truncation; a quotient outside the 32-bit range (or NaN)
    // is used as it is.
    float turns = q;
    if (q >= -2147483648.0f && q < 2147483648.0f) {
        int64_t n = static_cast<int32_t>(q);
        if (q < 0.0f && static_cast<float>(n) != q)
            --n;
        turns = static_cast<float>(n);
    }
    return x - turns * kTurn;
}

float angleDistance(float a, float b)
{
    const float w = wrapAngle(a - b);
    return w >= kHalfTurn ? kTurn - w : w;
}

float toSignedDegrees(float x)
{
    float w = wrapAngle(x);
    if (w - kHalfTurn > 0.0f && apart(w, kHalfTurn))
        w -= kTurn;
    return std::floor(w * kDegreesPerRadian + 0.5f);
}

bool isAngleInRange(float angle, float from, float to, float* offset)
{
    const float f = wrapAngle(from);
    float t = wrapAngle(to);
    if (apart(t, f) && t < f)
        t += kTurn;
    float a = wrapAngle(angle);
    if (apart(a, f) && a < f)
        a += kTurn;
    if ((apart(a, f) && a <= f) || (apart(a, t) && a >= t))
        return false;
    if (offset)
        *offset = a - f;
    return true;
}

float clampAngleToSector(float a, float from, float to)
{
    if (isAngleInRange(a, from, to))
        return a;
    return angleDistance(a, to) < angleDistance(a, from) ? to : from;
}

float rotateAngleInDirection(float current, float target, float step)
{
    if (step > 0.0f) {
        const float c = wrapAngle(current);
        float t = wrapAngle(target);
        if (apart(t, c) && t < c)
            t += kTurn;
        return t >= c + step ? c + step : t;
    }
    if (step < 0.0f) {
        const float t = wrapAngle(target);
        float c = wrapAngle(current);
        if (apart(c, t) && c < t)
            c += kTurn;
        return c + step >= t ? c + step : t;
    }
    return current;
}

float rotateAngleTowards(float current, float target, float step)
{
    float a = current;
    float b = target;
    alignAngles(a, b);
    const float distance = std::fabs(b - a);
    if (distance <= kEpsilon)
        return a;
    const float q = step / distance;
    const float f = q < 1.0f ? q : 1.0f; // a NaN quotient counts as 1
    return (1.0f - f) * a + f * b;
}

void alignAngles(float& a, float& b)
{
    float wa = wrapAngle(a);
    float wb = wrapAngle(b);
    if (moreThanHalfTurnAbove(wb, wa))
        wb -= kTurn;
    else if (moreThanHalfTurnAbove(wa, wb))
        wa -= kTurn;
    a = wa;
    b = wb;
}

float clampAngle(float a, float lo, float hi)
{
    float low = lo;
    alignAngles(a, low);
    float m = low > a ? low : a;
    float high = hi;
    alignAngles(m, high);
    return high < m ? high : m;
}

void normalizeSector(float& from, float& to)
{
    from = wrapAngle(from);
    float t = wrapAngle(to);
    if (apart(t, from) && t < from)
        t += kTurn;
    to = t;
}

} // namespace Math
