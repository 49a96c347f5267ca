#include "quenlo/py_mathemagic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "quenlo/internal/math_function.h"
#include "quenlo/script_point_lists.h"

namespace pyMathemagic {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kInvTwoPi = 0.15915494309189535;
constexpr double kPi = 3.141592653589793;
constexpr double kAngleTolerance = 1e-15;
// The single-precision 1e-6 widened: what the sector borders have always used.
constexpr double kSectorTolerance = double(1e-6f);
// 2^63: products beyond it cannot be truncated through a 64-bit integer.
constexpr double kInt64Limit = 9223372036854775808.0;

double sign(double x)
{
    return x > 0. ? 1. : (x < 0. ? -1. : 0.);
}

// (1 - f)·current + f·target with f = step / (target - current) in [0, 1].
double moveTowards(double current, double target, double step)
{
    if (std::fabs(current - target) < kAngleTolerance) {
        return target;
    }
    double f = step / (target - current);
    if (f > 1.) {
        f = 1.;
    } else if (!(f >= 0.)) {
        f = 0.;
    }
    return (1. - f) * current + f * target;
}

// Component sums in sequence order, each times the reciprocal of the count.
template <class V, int N>
V average(const std::vector<V>& points)
{
    V sum{};
    for (const V& p : points) {
        for (int i = 0; i < N; ++i) {
            sum[i] += p[i];
        }
    }
    if (!points.empty()) {
        const float scale = 1.f / float(points.size());
        for (int i = 0; i < N; ++i) {
            sum[i] *= scale;
        }
    }
    return sum;
}

} // namespace

double wrapAngle(double x)
{
    const double product = x * kInvTwoPi;
    double q = product;
    if (product > -kInt64Limit && product < kInt64Limit) {
        q = double(int64_t(product));
        if (product < 0. && q != product) {
            q -= 1.;
        }
    }
    return x - kTwoPi * q;
}

std::pair<double, double> alignAngles(double a, double b)
{
    a = wrapAngle(a);
    b = wrapAngle(b);
    if (b - a > kPi && std::fabs(b - a - kPi) >= kAngleTolerance) {
        b -= kTwoPi;
    } else if (a - b > kPi && std::fabs(a - b - kPi) >= kAngleTolerance) {
        a -= kTwoPi;
    }
    return {a, b};
}

std::pair<double, double> alignAnglesAscend(double a, double b)
{
    a = wrapAngle(a);
    b = wrapAngle(b);
    if (a > b && std::fabs(b - a) >= kAngleTolerance) {
        b += kTwoPi;
    }
    return {a, b};
}

double angleDistance(double a, double b)
{
    const double x = wrapAngle(a - b);
    return x >= kPi ? kTwoPi - x : x;
}

bool isAngleInSector(double angle, double start, double end)
{
    const auto [s, e] = alignAnglesAscend(start, end);
    double a = wrapAngle(angle);
    if (s > a && std::fabs(a - s) >= kAngleTolerance) {
        a += kTwoPi;
    }
    if (std::fabs(a - s) >= kSectorTolerance && a <= s) {
        return false;
    }
    if (std::fabs(a - e) >= kSectorTolerance && a >= e) {
        return false;
    }
    return true;
}

double decay(double value, double target, double halfLife, double elapsed)
{
    if (halfLife > 0.) {
        return target + (value - target) * std::pow(0.5, elapsed / halfLife);
    }
    return target;
}

double changeValue(double current, double target, double step)
{
    return moveTowards(current, target, step);
}

double changeValueAbs(double current, double target, double step)
{
    return moveTowards(current, target, std::fabs(step) * sign(target - current));
}

Vector3 averagePoint3D(const std::vector<Vector3>& points)
{
    return average<Vector3, 3>(points);
}

Vector2 averagePoint2D(const std::vector<Vector2>& points)
{
    return average<Vector2, 2>(points);
}

double normaliseAngle(double angle, bool positive)
{
    double x = wrapAngle(angle);
    if (!positive && x > kPi && std::fabs(x - kPi) >= kAngleTolerance) {
        x -= kTwoPi;
    }
    return x;
}

double lerpAngles(double a, double b, double t)
{
    const auto [x, y] = alignAngles(a, b);
    return (1. - t) * x + t * y;
}

double changeAngle(double current, double target, double step)
{
    const auto [c, g] = alignAngles(current, target);
    const double d = std::fabs(g - c);
    if (!(d > kAngleTolerance)) {
        return c;
    }
    const double q = step / d;
    const double h = std::isnan(q) ? 1. : std::min(q, 1.);
    return c * (1. - h) + g * h;
}

double rotateAngle(double from, double to, double delta)
{
    if (delta > 0.) {
        const auto [f, t] = alignAnglesAscend(from, to);
        return t >= f + delta ? f + delta : t;
    }
    if (delta < 0.) {
        const auto [t, f] = alignAnglesAscend(to, from);
        return t <= f + delta ? f + delta : t;
    }
    return from;
}

double clampAngle(double angle, double lower, double upper)
{
    const auto [a, l] = alignAngles(angle, lower);
    const auto [m, u] = alignAngles(std::max(a, l), upper);
    return std::min(m, u);
}

double clampAngleToSector(double angle, double start, double end)
{
    if (isAngleInSector(angle, start, end)) {
        return angle;
    }
    return angleDistance(angle, end) >= angleDistance(angle, start) ? start : end;
}

float angleBetweenVectors(const Vector3& a, const Vector3& b)
{
    const float cross = a.x * b.z - a.z * b.x;
    const float dot = a.x * b.x + a.z * b.z;
    return std::fabs(std::atan2(cross, dot));
}

Vector3 directionFromYaw(float yaw)
{
    return {std::sin(yaw), 0.f, std::cos(yaw)};
}

Vector3 directionFromYawPitch(float yaw, float pitch)
{
    const float c = std::cos(pitch);
    return {std::sin(yaw) * c, std::sin(pitch), std::cos(yaw) * c};
}

// The script face.
int setData(PyObject* object, NarrowFloat& value, const char* name)
{
    double wide = 0.;
    if (Script::setData(object, wide, name) != 0) {
        return -1;
    }
    value.value = float(wide);
    return 0;
}

PyObject* optionalToScript(const std::optional<Vector3>& point)
{
    if (!point) {
        Py_RETURN_NONE;
    }
    return Script::getData(*point);
}

PyObject* tupleOf(std::initializer_list<PyObject*> items)
{
    bool complete = true;
    for (PyObject* item : items) {
        complete = complete && item != nullptr;
    }
    PyObject* tuple = complete ? PyTuple_New(Py_ssize_t(items.size())) : nullptr;
    Py_ssize_t index = 0;
    for (PyObject* item : items) {
        if (tuple != nullptr) {
            PyTuple_SET_ITEM(tuple, index++, item);
        } else {
            Py_XDECREF(item);
        }
    }
    return tuple;
}

namespace {

PyObject* pairToScript(std::pair<double, double> angles)
{
    return Py_BuildValue("(dd)", angles.first, angles.second);
}

double normaliseAngleScript(double angle, std::optional<bool> positive)
{
    return normaliseAngle(angle, positive.value_or(true));
}
PyObject* normaliseAnglesScript(double a, double b)
{
    return pairToScript(alignAngles(a, b));
}
PyObject* normaliseAnglesAscendScript(double a, double b)
{
    return pairToScript(alignAnglesAscend(a, b));
}
Vector3 averagePoint3DScript(const Quenlo::Vector3List& points)
{
    return averagePoint3D(points.points);
}
Vector2 averagePoint2DScript(const Quenlo::Vector2List& points)
{
    return averagePoint2D(points.points);
}
Vector3 directionFromYawScript(NarrowFloat yaw)
{
    return directionFromYaw(yaw.value);
}
Vector3 directionFromYawPitchScript(NarrowFloat yaw, NarrowFloat pitch)
{
    return directionFromYawPitch(yaw.value, pitch.value);
}

const MathFunction<&decay, "pyDecay"> decayLink("decay");
const MathFunction<&changeValue, "pyChangeValue"> changeValueLink("changeValue");
const MathFunction<&changeValueAbs, "pyChangeValueAbs"> changeValueAbsLink("changeValueAbs");
const MathFunction<&averagePoint3DScript, "pyAveragePoint3D"> averagePoint3DLink("averagePoint3D");
const MathFunction<&averagePoint2DScript, "pyAveragePoint2D"> averagePoint2DLink("averagePoint2D");
const MathFunction<&normaliseAngleScript, "pyNormaliseAngle"> normaliseAngleLink("normaliseAngle");
const MathFunction<&normaliseAnglesScript, "pyNormaliseAngles"> normaliseAnglesLink("normaliseAngles");
const MathFunction<&normaliseAnglesAscendScript, "pyNormaliseAnglesAscend"> normaliseAnglesAscendLink(
    "normaliseAnglesAscend");
const MathFunction<&isAngleInSector, "pyAngleInSector"> angleInSectorLink("angleInSector");
const MathFunction<&angleDistance, "pyAngleDiff"> angleDiffLink("angleDiff");
const MathFunction<&lerpAngles, "pyLerpAngles"> lerpAnglesLink("lerpAngles");
const MathFunction<&changeAngle, "pyChangeAngle"> changeAngleLink("changeAngle");
const MathFunction<&rotateAngle, "pyRotateAngle"> rotateAngleLink("rotateAngle");
const MathFunction<&clampAngle, "pyClampAngle"> clampAngleLink("clampAngle");
const MathFunction<&clampAngleToSector, "pyClampAngleToSector"> clampAngleToSectorLink("clampAngleToSector");
const MathFunction<&angleBetweenVectors, "pyAngleBetweenVectors"> angleBetweenVectorsLink("angleBetweenVectors");

const Script::ModuleFunction<&directionFromYawScript, "getDirectionFromYaw", "Other"> directionFromYawLink("Math");
const Script::ModuleFunction<&directionFromYawPitchScript, "getDirectionFromYawPitch", "Other">
    directionFromYawPitchLink("Math");

} // namespace

} // namespace pyMathemagic
