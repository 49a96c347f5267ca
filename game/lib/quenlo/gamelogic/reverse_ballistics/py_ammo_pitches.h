#pragma once

// Quenlo.AmmoPitches: the pitch table of one ammunition for scripts.
// Ammunition with equal ballistic parameters shares one object (and one
// table build) while scripts hold it; the object leaves the registry when
// its last reference goes.

#include <cstdint>
#include <map>
#include <string>

#include "pyscript/py_object_plus.h"
#include "quenlo/gamelogic/reverse_ballistics/pitch_table.h"

class PyFastPitches;

class PyAmmoPitches final : public PyObjectPlus {
public:
    PyAmmoPitches(std::string name, const ReverseBallistics::AmmoKey& key);
    ~PyAmmoPitches() override;

    // The live object for the key, or null.
    static PyAmmoPitches* find(const ReverseBallistics::AmmoKey& key);

    float getPitch(float shooterHeight, float minimumDegrees, float maximumDegrees, float distance,
                   float targetHeight) const;
    float getTimeToTarget(float shooterHeight, float distance, float targetHeight) const;
    float getIdealPitch(float shooterHeight, float minimumDegrees, float maximumDegrees, float distance,
                        float targetHeight) const;
    bool isPointReachable(float shooterHeight, float distance, float targetHeight, float pitch) const;
    // The cached list for exactly these arguments, built on the first ask. A
    // new reference.
    PyObject* getFastPitches(float minimumDegrees, float maximumDegrees, float heightOverTarget);

    // Memory held by all live objects: each record, its table, its
    // correction list's room and its fast lists.
    static uint64_t totalBytesCount();

    const ReverseBallistics::AmmoPitchTable& pitches() const { return pitches_; }

    static PyTypeObject s_type_;

private:
    struct FastKey {
        float minimumDegrees;
        float maximumDegrees;
        float heightOverTarget;
    };
    struct FastKeyLess {
        bool operator()(const FastKey& a, const FastKey& b) const;
    };

    ReverseBallistics::AmmoPitchTable pitches_;
    std::map<FastKey, PyFastPitches*, FastKeyLess> fastPitches_;
};
