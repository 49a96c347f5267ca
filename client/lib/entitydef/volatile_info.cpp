#include "entitydef/volatile_info.h"

#include <limits>

#include "cstdmf/log.h"

namespace OV {

namespace {

float priorityOf(DataSection& section, const char* key)
{
    DataSectionPtr child = section.findChild(key);
    if (!child) {
        return -1.f;
    }
    const float value = child->asFloat(-1.f);
    return value == -1.f ? std::numeric_limits<float>::max() : value * value;
}

} // namespace

bool VolatileInfo::parse(DataSectionPtr section)
{
    if (!section) {
        return true;
    }
    positionPriority_ = priorityOf(*section, "position");
    yawPriority_ = priorityOf(*section, "yaw");
    pitchPriority_ = priorityOf(*section, "pitch");
    rollPriority_ = priorityOf(*section, "roll");
    if (yawPriority_ < pitchPriority_ || pitchPriority_ < rollPriority_) {
        OV_LOGF(Logging::Level::Error, "Other",
                "VolatileInfo::parse: Invalid direction priorities (%s). The values for yaw, pitch and roll must be "
                "descending.\n",
                pitchPriority_ > yawPriority_ ? "yaw < pitch" : "pitch < roll");
        return false;
    }
    return true;
}

} // namespace OV
