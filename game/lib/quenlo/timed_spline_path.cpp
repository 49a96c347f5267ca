#include "quenlo/timed_spline_path.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cstdmf/vector_math.h"

namespace {

constexpr float kNoDuration = 0.0004f;

// v scaled to the given length; zero stays zero.
Vector3 withLength(const Vector3& v, float wanted)
{
    const float l = length(v);
    return l > 0.f ? v * (wanted / l) : Vector3{};
}

} // namespace

TimedSplinePath::TimedSplinePath(std::string name, std::vector<Point> points, float speed)
    : name_(std::move(name)), points_(std::move(points))
{
    const float perUnit = 1.f / speed;
    for (size_t i = 0; i < points_.size(); ++i) {
        if (i > 0) {
            duration_ += length(points_[i].position - points_[i - 1].position) * perUnit;
        }
        points_[i].time = duration_;
    }
}

float TimedSplinePath::clamped(float time) const
{
    // Nothing sets a path looped: a time past the end stays at the end.
    return time > duration_ ? duration_ : time;
}

void TimedSplinePath::neighbours(size_t i, Vector3& a, Vector3& b, Vector3& c, Vector3& d) const
{
    const size_t last = points_.size() - 1;
    a = points_[i >= 2 ? i - 2 : 0].position;
    b = points_[i >= 1 ? i - 1 : 0].position;
    c = points_[i].position;
    d = points_[std::min(i + 1, last)].position;
}

Vector3 TimedSplinePath::positionAt(float time) const
{
    if (points_.empty()) {
        return {};
    }
    time = clamped(time);
    const auto next = std::find_if(points_.begin(), points_.end(), [time](const Point& p) { return p.time > time; });
    if (next == points_.end()) {
        return points_.back().position;
    }
    const size_t i = size_t(next - points_.begin());
    if (i == 0) {
        // Before the first point there is no segment to follow.
        return points_.front().position;
    }
    const float prev = points_[i - 1].time;
    const float u = (time - prev) / (points_[i].time - prev);
    Vector3 a, b, c, d;
    neighbours(i, a, b, c, d);
    const Vector3 chord = c - b;
    const float l = length(chord);
    const Vector3 t0 = (chord + withLength(b - a, l)) * 0.5f;
    const Vector3 t1 = (withLength(d - c, l) + chord) * 0.5f;
    const float u2 = u * u;
    const float u3 = u2 * u;
    return b * (2.f * u3 - 3.f * u2 + 1.f) + c * (3.f * u2 - 2.f * u3) + t0 * (u3 - 2.f * u2 + u) + t1 * (u3 - u2);
}

float TimedSplinePath::headingAt(float time) const
{
    if (-kNoDuration < time && time < kNoDuration) {
        time = 0.1f;
    }
    time = clamped(time);
    const auto next = std::find_if(points_.begin(), points_.end(), [time](const Point& p) { return p.time >= time; });
    if (next == points_.end()) {
        return 0.f;
    }
    const size_t i = size_t(next - points_.begin());
    const float prev = i > 0 ? points_[i - 1].time : 0.f;
    const float span = points_[i].time - prev;
    if (-kNoDuration < span && span < kNoDuration) {
        return 0.f;
    }
    const float u = (time - prev) / span;
    Vector3 a, b, c, d;
    neighbours(i, a, b, c, d);
    const float u2 = u * u;
    const Vector3 derivative = (a * (4.f * u - 3.f * u2 - 1.f) + b * (9.f * u2 - 10.f * u) +
                                c * (8.f * u - 9.f * u2 + 1.f) + d * (3.f * u2 - 2.f * u)) *
                               0.5f;
    return std::atan2(derivative.x, derivative.z);
}
