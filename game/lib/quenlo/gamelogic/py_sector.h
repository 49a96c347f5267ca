#pragma once

// PySector: a read-only copy of one sector of a gun mount for the scripts.
// Only the gun rotator makes them; the type is in no module.

#include "pyscript/py_object_plus.h"
#include "quenlo/gamelogic/gun_sectors.h"

class PySector final : public PyObjectPlus {
public:
    explicit PySector(const Ballistics::SectorAngles& sector) : PyObjectPlus(&s_type_), sector_(sector) {}

    const Ballistics::SectorAngles& sector() const { return sector_; }

    static PyTypeObject s_type_;

private:
    Ballistics::SectorAngles sector_;
};
