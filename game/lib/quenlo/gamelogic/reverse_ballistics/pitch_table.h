#pragma once

// Reverse ballistics for one ammunition: which gun pitch sends a shell to a
// target at a horizontal distance and relative height, how long it flies,
// whether a shot at a pitch passes at or above a point, and a pitch refined
// by direct simulation. A table of pitches and flight times (distance by
// height column), sampled once from trajectories of the ballistic model, and
// a small correction list answer the lookups with two binary searches and
// bilinear interpolation.
//
// Distances and heights are world units, pitches radians (positive up)
// unless an argument says degrees. The ballistic scale and flattening are
// read at the moment of use: tables keep the values of their build.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cstdmf/vector3.h"
#include "quenlo/gamelogic/ballistics.h"

namespace ReverseBallistics {

// The four ballistic parameters that identify an ammunition: mass,
// diameter, air drag coefficient, muzzle speed.
using AmmoKey = Ballistics::Shell;

// Floats in a total order: NaN equals NaN and follows every number.
bool totalLess(float a, float b);
// Keys compared field by field in that order.
struct AmmoKeyLess {
    bool operator()(const AmmoKey& a, const AmmoKey& b) const;
};

struct PitchSample {
    float column = 0.f; // height above the plane 35 units below the start
    float pitch = 0.f;
    float time = 0.f;
};

struct PitchRow {
    float distance = 0.f;
    std::vector<PitchSample> samples; // by column ascending
};

// The pitch limits from degrees: a minimum above 180 degrees wraps below 0
// (355 is -5); the maximum is capped at 45 degrees.
struct PitchLimits {
    float lo = 0.f;
    float hi = 0.f;
};
PitchLimits pitchLimits(float minimumDegrees, float maximumDegrees);

// The column of a target at height `target` seen from `shooter`.
float heightColumn(float shooter, float target);

// The pitches the table's trajectories are shot at, from -15 degrees up to
// just below 45 in steps that grow logarithmically.
std::vector<float> pitchAngles();

// The distances of the table's rows for a last-angle range d.
std::vector<float> rowDistances(float d);

class PitchTable {
public:
    static constexpr float kZeroColumn = 35.f;

    // The unpacked rows of an ammunition: 234 trajectories sampled.
    static std::vector<PitchRow> buildRows(const AmmoKey& key);

    // Packs the rows into one block.
    PitchTable(std::string name, const AmmoKey& key, const std::vector<PitchRow>& rows);

    // Clamped to the table's edges; rows that no trajectory reached count
    // as absent. 0 for a table without samples.
    float pitchAt(float distance, float column) const;
    float timeAt(float distance, float column) const;

    const AmmoKey& key() const { return key_; }
    const std::string& name() const { return name_; }
    // 24 bytes per row and 12 per sample.
    uint64_t bytesCount() const { return bytesCount_; }
    size_t rowCount() const { return rowCount_; }

private:
    struct RowDescriptor {
        float distance;
        const PitchSample* begin;
        const PitchSample* end;
    };
    static_assert(sizeof(RowDescriptor) == 24 && sizeof(PitchSample) == 12);

    float lookUp(float distance, float column, float PitchSample::*value) const;

    AmmoKey key_;
    std::string name_;
    uint64_t bytesCount_ = 0;
    size_t rowCount_ = 0;
    std::unique_ptr<std::byte[]> block_;
    const RowDescriptor* rows_ = nullptr;
};

// Ratios of simulated to tabled pitch and time at up to 15 distances, faded
// in over the first 140 world units.
class PitchCorrection {
public:
    static constexpr size_t kCapacity = 15;

    PitchCorrection(const AmmoKey& key, const PitchTable& table);

    float correctPitch(float pitch, float distance) const;
    float correctTime(float time, float distance) const;
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        float distance;
        float pitchRatio;
        float timeRatio;
    };
    float correct(float value, float distance, float Entry::*ratio) const;

    std::vector<Entry> entries_;
};

// The outcome of one simulated shot in the x-y plane towards +x: the
// segment nearest to the target, and on which side of it the target lies
// (+1 above, -1 below, 0 on its line or when there was no segment).
struct ApproachResult {
    float nearest = 0.f;
    float pitch = 0.f;
    float startX = 0.f;
    float startY = 0.f;
    float endX = 0.f;
    float endY = 0.f;
    int32_t side = 0;
};
ApproachResult closestApproach(const AmmoKey& key, const Vector3& start, const Vector3& target, float pitch);

// One ammunition's table and corrections with the operations scripts ask.
class AmmoPitchTable {
public:
    AmmoPitchTable(std::string name, const AmmoKey& key);

    float getPitch(float shooterHeight, float minimumDegrees, float maximumDegrees, float distance,
                   float targetHeight) const;
    float getTimeToTarget(float shooterHeight, float distance, float targetHeight) const;
    float getIdealPitch(float shooterHeight, float minimumDegrees, float maximumDegrees, float distance,
                        float targetHeight) const;
    bool isPointReachable(float shooterHeight, float distance, float targetHeight, float pitch) const;

    const PitchTable& table() const { return table_; }
    const PitchCorrection& correction() const { return correction_; }

private:
    PitchTable table_;
    PitchCorrection correction_;
};

} // namespace ReverseBallistics
