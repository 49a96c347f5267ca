#pragma once

#include "quenlo/gamelogic/ballistics.h"

namespace Ballistics {

// Gives a test the default ballistic settings and puts back those it found.
class ScopedSettings {
public:
    ScopedSettings() : scale_(ballisticScale), k_(flatteningCoefficient)
    {
        ballisticScale = 60.f;
        flatteningCoefficient = 1.f;
    }
    ~ScopedSettings()
    {
        ballisticScale = scale_;
        flatteningCoefficient = k_;
    }
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

private:
    float scale_;
    float k_;
};

} // namespace Ballistics
