#include "quenlo/gamelogic/reverse_ballistics/pitch_table.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "cstdmf/vector_math.h"

namespace ReverseBallistics {

using Ballistics::ballisticScale;

namespace {

constexpr float kLowestAngle = -0.2617994f; // -15 degrees
constexpr float kHighestAngle = 0.7853982f; // 45 degrees
constexpr float kTableStartHeight = 35.f;   // world units
constexpr float kDegree = 0.017453292f;

// A point of one sampled trajectory.
struct TrackPoint {
    float distance;
    float height;
    float time;
};

float mix(float a, float b, float f)
{
    return (1.f - f) * a + f * b;
}

// The trajectory from (0, y0, 0) (model units) along the direction, as
// (distance, height, time) in world units, sorted by distance.
void sampleTrajectory(const AmmoKey& key, float y0, const Vector3& direction, std::vector<TrackPoint>& track)
{
    const float scale = ballisticScale;
    track.clear();
    track.push_back({0.f, y0 / scale, 0.f});
    Ballistics::ShellState state = Ballistics::makeShellState(key, {0.f, y0, 0.f}, direction);
    while (state.position.y >= 0.f && !state.finished) {
        Ballistics::integrateStep(state);
        track.push_back({state.position.z / scale, state.position.y / scale, state.time});
    }
    if (track.size() > 2 && track.back().height < 0.f) {
        const TrackPoint& p = track[track.size() - 2];
        TrackPoint& last = track.back();
        const float u = p.height / (p.height - last.height);
        last.distance = mix(p.distance, last.distance, u);
        last.time = mix(p.time, last.time, u);
        last.height = 0.f;
    }
    std::stable_sort(track.begin(), track.end(),
                     [](const TrackPoint& a, const TrackPoint& b) { return a.distance < b.distance; });
}

} // namespace

std::vector<float> pitchAngles()
{
    std::vector<float> angles;
    angles.reserve(324);
    float a = kLowestAngle;
    int32_t counter = 1;
    while (a < kHighestAngle) {
        angles.push_back(a);
        ++counter;
        a = a + 0.001f * std::log(float(counter));
    }
    return angles;
}

namespace {

// Linear interpolation over a sorted sequence, clamped to its ends: the
// first element whose key is not below x and the one before it.
template <class It, class Key, class Value>
float interpolateSorted(It begin, It end, float x, Key key, Value value)
{
    const It it = std::lower_bound(begin, end, x, [&key](const auto& e, float v) { return key(e) < v; });
    if (it == end) {
        return value(*(end - 1));
    }
    if (it == begin) {
        return value(*it);
    }
    const auto& a = *(it - 1);
    const float f = (x - key(a)) / (key(*it) - key(a));
    return mix(value(a), value(*it), f);
}

} // namespace

bool totalLess(float a, float b)
{
    if (std::isnan(a)) {
        return false;
    }
    return std::isnan(b) || a < b;
}

bool AmmoKeyLess::operator()(const AmmoKey& a, const AmmoKey& b) const
{
    const float left[] = {a.mass, a.diameter, a.airDragCoeff, a.speed};
    const float right[] = {b.mass, b.diameter, b.airDragCoeff, b.speed};
    for (int i = 0; i < 4; ++i) {
        if (totalLess(left[i], right[i])) {
            return true;
        }
        if (totalLess(right[i], left[i])) {
            return false;
        }
    }
    return false;
}

PitchLimits pitchLimits(float minimumDegrees, float maximumDegrees)
{
    PitchLimits limits;
    limits.lo = minimumDegrees * kDegree;
    if (double(limits.lo) > 3.141592653589793) {
        limits.lo = float(double(limits.lo) - 6.283185307179586);
    }
    limits.hi = std::min(maximumDegrees * kDegree, kHighestAngle);
    return limits;
}

float heightColumn(float shooter, float target)
{
    if (shooter >= target) {
        return PitchTable::kZeroColumn - Ballistics::unflattenHeight(shooter - target);
    }
    return PitchTable::kZeroColumn + Ballistics::unflattenHeight(target - shooter);
}

std::vector<float> rowDistances(float d)
{
    // The range is at most 1400 world units, but a shell of nonsense
    // parameters gives NaN: no rows then, never an undefined conversion.
    if (!(d > -4.f && d <= 1400.f)) {
        return {};
    }
    int64_t limit = 0;
    if (d > 80.f) {
        limit = int64_t((d - 80.f) * 0.25f) + 64;
    } else if (d > 40.f) {
        limit = int64_t((d - 40.f) * 0.5f + 40.f) + 4;
    } else {
        limit = int64_t(d) + 4;
    }
    std::vector<float> distances;
    distances.reserve(size_t(std::max<int64_t>(limit, 0)));
    for (float e = 0.1f; int64_t(distances.size()) < limit && e < d;) {
        distances.push_back(e);
        e = e < 40.f ? e + 1.f : (e < 80.f ? e + 2.f : e + 4.f);
    }
    return distances;
}

std::vector<PitchRow> PitchTable::buildRows(const AmmoKey& key)
{
    const std::vector<float> angles = pitchAngles();
    const float d = Ballistics::trajectoryRange(key.mass, key.diameter, key.airDragCoeff, key.speed, kTableStartHeight,
                                                angles.back())
                        .first;
    std::vector<PitchRow> rows;
    for (float distance : rowDistances(d)) {
        rows.push_back({distance, {}});
        rows.back().samples.reserve(angles.size());
    }

    std::vector<TrackPoint> track;
    track.reserve(Ballistics::SampleArray::kCapacity);
    const auto distanceOf = [](const TrackPoint& p) { return p.distance; };
    for (float a : angles) {
        sampleTrajectory(key, kTableStartHeight * ballisticScale, {0.f, std::sin(a), std::cos(a)}, track);
        const float reach = track.back().distance;
        for (PitchRow& row : rows) {
            if (!(row.distance < reach)) {
                break;
            }
            const float h = interpolateSorted(track.begin(), track.end(), row.distance, distanceOf,
                                              [](const TrackPoint& p) { return p.height; });
            const float t = interpolateSorted(track.begin(), track.end(), row.distance, distanceOf,
                                              [](const TrackPoint& p) { return p.time; });
            if (h > -0.75f) {
                row.samples.push_back({h, a, t});
            }
        }
    }
    for (PitchRow& row : rows) {
        std::stable_sort(row.samples.begin(), row.samples.end(),
                         [](const PitchSample& a, const PitchSample& b) { return a.column < b.column; });
    }
    return rows;
}

PitchTable::PitchTable(std::string name, const AmmoKey& key, const std::vector<PitchRow>& rows)
    : key_(key), name_(std::move(name)), rowCount_(rows.size())
{
    size_t sampleCount = 0;
    for (const PitchRow& row : rows) {
        sampleCount += row.samples.size();
    }
    bytesCount_ = sizeof(RowDescriptor) * rows.size() + sizeof(PitchSample) * sampleCount;
    block_ = std::make_unique<std::byte[]>(std::max<size_t>(bytesCount_, 1));
    auto* descriptors = reinterpret_cast<RowDescriptor*>(block_.get());
    auto* samples = reinterpret_cast<PitchSample*>(block_.get() + sizeof(RowDescriptor) * rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        PitchSample* begin = samples;
        for (const PitchSample& s : rows[i].samples) {
            new (samples++) PitchSample(s);
        }
        new (&descriptors[i]) RowDescriptor{rows[i].distance, begin, samples};
    }
    rows_ = descriptors;
}

float PitchTable::lookUp(float distance, float column, float PitchSample::*value) const
{
    const auto empty = [](const RowDescriptor& r) { return r.begin == r.end; };
    const RowDescriptor* first = rows_;
    const RowDescriptor* last = rows_ + rowCount_;
    const RowDescriptor* b =
        std::lower_bound(first, last, distance, [](const RowDescriptor& r, float x) { return r.distance < x; });
    while (b != last && empty(*b)) {
        ++b;
    }
    const RowDescriptor* a = b;
    while (a != first && empty(*(a - 1))) {
        --a;
    }
    a = a == first ? nullptr : a - 1;

    const auto inRow = [column, value](const RowDescriptor& row) {
        return interpolateSorted(
            row.begin, row.end, column, [](const PitchSample& s) { return s.column; },
            [value](const PitchSample& s) { return s.*value; });
    };
    if (b == last) {
        return a != nullptr ? inRow(*a) : 0.f;
    }
    if (a == nullptr) {
        return inRow(*b);
    }
    const float f = (distance - a->distance) / (b->distance - a->distance);
    return mix(inRow(*a), inRow(*b), f);
}

float PitchTable::pitchAt(float distance, float column) const
{
    return lookUp(distance, column, &PitchSample::pitch);
}

float PitchTable::timeAt(float distance, float column) const
{
    return lookUp(distance, column, &PitchSample::time);
}

PitchCorrection::PitchCorrection(const AmmoKey& key, const PitchTable& table)
{
    entries_.reserve(kCapacity);
    const float scale = ballisticScale;
    const float column = PitchTable::kZeroColumn - 0.5f;
    float best = 0.f;
    float p = kLowestAngle;
    for (size_t shot = 0; shot < kCapacity && p <= kHighestAngle; ++shot) {
        const auto [distance, time] =
            Ballistics::trajectoryRange(key.mass, key.diameter, key.airDragCoeff, key.speed, 0.5f, p);
        if (distance >= best) {
            best = distance;
            const float tabledPitch = table.pitchAt(distance, column);
            const float tabledTime = table.timeAt(distance, column);
            entries_.push_back({distance, p / tabledPitch, time / (tabledTime / scale)});
        }
        p = p + 0.075f;
    }
}

float PitchCorrection::correct(float value, float distance, float Entry::*ratio) const
{
    if (entries_.empty()) {
        return value;
    }
    const float r = interpolateSorted(
        entries_.begin(), entries_.end(), distance, [](const Entry& e) { return e.distance; },
        [ratio](const Entry& e) { return e.*ratio; });
    const float w = std::min(distance * 0.0071428571f, 1.f);
    return value * r * w + (1.f - w) * value;
}

float PitchCorrection::correctPitch(float pitch, float distance) const
{
    return correct(pitch, distance, &Entry::pitchRatio);
}

float PitchCorrection::correctTime(float time, float distance) const
{
    return correct(time, distance, &Entry::timeRatio);
}

ApproachResult closestApproach(const AmmoKey& key, const Vector3& start, const Vector3& target, float pitch)
{
    const float scale = ballisticScale;
    ApproachResult result;
    result.nearest = std::numeric_limits<float>::infinity();
    Ballistics::ShellState state =
        Ballistics::makeShellState(key, start * scale, {std::cos(pitch), std::sin(pitch), 0.f});
    Vector3 previous = start;
    while (state.position.y >= 0.f && !state.finished) {
        Ballistics::integrateStep(state);
        Vector3 p{state.position.x / scale, state.position.y / scale, state.position.z / scale};
        // Heights are flattened above the straight line from the shooter
        // down to the target's foot.
        float baseline = 0.f;
        if (target.x >= 0.f && p.x >= 0.f && p.x < target.x) {
            baseline = (1.f - p.x / target.x) * start.y;
        }
        p.y = Ballistics::flattenHeight(p.y, baseline);
        const float distance = length(Ballistics::closestPointOnSegment(target, previous, p) - target);
        if (distance < result.nearest) {
            result.nearest = distance;
            result.pitch = pitch;
            result.startX = previous.x;
            result.startY = previous.y;
            result.endX = p.x;
            result.endY = p.y;
            const float side =
                (p.x - previous.x) * (target.y - previous.y) - (p.y - previous.y) * (target.x - previous.x);
            result.side = side > 0.f ? 1 : (side < 0.f ? -1 : 0);
        }
        previous = p;
    }
    return result;
}

AmmoPitchTable::AmmoPitchTable(std::string name, const AmmoKey& key)
    : table_(std::move(name), key, PitchTable::buildRows(key)), correction_(key, table_)
{
}

float AmmoPitchTable::getPitch(float shooterHeight, float minimumDegrees, float maximumDegrees, float distance,
                               float targetHeight) const
{
    const PitchLimits limits = pitchLimits(minimumDegrees, maximumDegrees);
    const float column = heightColumn(shooterHeight, targetHeight);
    const float p = correction_.correctPitch(table_.pitchAt(distance, column), distance);
    return std::min(std::max(p, limits.lo), limits.hi);
}

float AmmoPitchTable::getTimeToTarget(float shooterHeight, float distance, float targetHeight) const
{
    const float column = heightColumn(shooterHeight, targetHeight);
    return correction_.correctTime(table_.timeAt(distance, column), distance);
}

float AmmoPitchTable::getIdealPitch(float shooterHeight, float minimumDegrees, float maximumDegrees, float distance,
                                    float targetHeight) const
{
    const AmmoKey& key = table_.key();
    const float w = getPitch(shooterHeight, minimumDegrees, maximumDegrees, distance, targetHeight);
    const Vector3 start{0.f, shooterHeight, 0.f};
    const Vector3 target{distance, targetHeight, 0.f};
    const ApproachResult first = closestApproach(key, start, target, w);
    ApproachResult low = first;
    ApproachResult high = first;
    for (int i = 1; i <= 19 && low.side <= 0; ++i) {
        low = closestApproach(key, start, target, w - 0.005f * float(i));
    }
    for (int j = 1; j <= 19 && high.side >= 0; ++j) {
        high = closestApproach(key, start, target, w + 0.005f * float(j));
    }
    for (int round = 0; round < 20 && high.pitch - low.pitch > 0.00001f; ++round) {
        const float middle = low.pitch + 0.5f * (high.pitch - low.pitch);
        const ApproachResult r = closestApproach(key, start, target, middle);
        if (r.side > 0) {
            low = r;
        } else {
            high = r;
        }
    }
    const float sum = low.nearest + high.nearest;
    if (std::abs(sum) > 0.0005f) {
        const float share = low.nearest / sum;
        return (1.f - share) * low.pitch + share * high.pitch;
    }
    return low.pitch;
}

bool AmmoPitchTable::isPointReachable(float shooterHeight, float distance, float targetHeight, float pitch) const
{
    // The shooter height is scaled here and again by the simulation; callers
    // rely on the result as it is.
    const Vector3 start{0.f, shooterHeight * ballisticScale, 0.f};
    const Vector3 target{distance, Ballistics::unflattenHeight(targetHeight), 0.f};
    return closestApproach(table_.key(), start, target, pitch).side <= 0;
}

} // namespace ReverseBallistics
