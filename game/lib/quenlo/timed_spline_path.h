#pragma once

// A smooth path through way points travelled at a constant speed: each
// point gets the time at which it is reached, and the path answers where
// the traveller is and which way it faces at any time.

#include <string>
#include <vector>

#include "cstdmf/vector3.h"

class TimedSplinePath {
public:
    struct Point {
        float time = 0.f;
        Vector3 position;
    };

    // The points' times are set from the chord lengths and the speed (> 0):
    // 0 for the first, each next one the previous plus chord / speed.
    TimedSplinePath(std::string name, std::vector<Point> points, float speed);

    // The cubic Hermite curve with tangents scaled to each segment's chord;
    // the last point from the duration on (and the first before time 0).
    Vector3 positionAt(float time) const;
    // The yaw (atan2(x', z')) of the Catmull-Rom curve through the segment's
    // neighbours; 0 past the end or on a segment of no duration. A time
    // within 0.0004 of 0 is taken as 0.1.
    float headingAt(float time) const;

    const std::string& name() const { return name_; }
    const std::vector<Point>& points() const { return points_; }
    float duration() const { return duration_; }

private:
    float clamped(float time) const;
    // The four points around segment i (from point i - 1 to point i),
    // clamped at the path's ends.
    void neighbours(size_t i, Vector3& a, Vector3& b, Vector3& c, Vector3& d) const;

    std::string name_;
    std::vector<Point> points_;
    float duration_ = 0.f;
    bool looped_ = false;
};
