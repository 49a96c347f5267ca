#pragma once

// Which parts of an entity's position and direction change often and travel
// as volatile data: one priority each for the position, yaw, pitch and
// roll, from the "Volatile" section of a definition. A priority is -1 when
// its key is absent, the largest finite float when the key gives no number
// (or -1), else the square of the number. Yaw, pitch and roll must descend.

#include "resmgr/data_section.h"

namespace OV {

class VolatileInfo {
public:
    // No section leaves the priorities as they are. A section replaces all
    // four; false (logged) when the direction priorities do not descend,
    // the values read kept all the same.
    bool parse(DataSectionPtr section);

    float positionPriority() const { return positionPriority_; }
    float yawPriority() const { return yawPriority_; }
    float pitchPriority() const { return pitchPriority_; }
    float rollPriority() const { return rollPriority_; }

private:
    float positionPriority_ = -1.f;
    float yawPriority_ = -1.f;
    float pitchPriority_ = -1.f;
    float rollPriority_ = -1.f;
};

} // namespace OV
