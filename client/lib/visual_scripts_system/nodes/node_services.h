#pragma once

// What the built-in nodes need of subsystems that sit above the visual
// scripts: the particle effects of the camera space and the current weather.
// The owners of those subsystems install their implementation at start-up
// and remove it at shutdown; without one, effects are not created and the
// weather has no name.

#include <cstdint>
#include <string>

#include "cstdmf/vector3.h"

namespace vs {

class EffectService {
public:
    virtual ~EffectService() = default;
    // Resolves the effect resource (its path id) for the current particle
    // quality and creates it in the camera space at `position`; the effect
    // plays out by itself. Does nothing without a camera space.
    virtual void createEffect(uint64_t pathId, const Vector3& position, uint32_t value) = 0;
};

class WeatherService {
public:
    virtual ~WeatherService() = default;
    // The name of the active weather settings group.
    virtual std::string currentWeather() const = 0;
};

void setEffectService(EffectService* service);
EffectService* effectService();

void setWeatherService(WeatherService* service);
WeatherService* weatherService();

} // namespace vs
