#include "visual_scripts_system/nodes/node_services.h"

#include <atomic>

namespace vs {

namespace {
std::atomic<EffectService*> effects{nullptr};
std::atomic<WeatherService*> weather{nullptr};
} // namespace

void setEffectService(EffectService* service)
{
    effects.store(service);
}

EffectService* effectService()
{
    return effects.load();
}

void setWeatherService(WeatherService* service)
{
    weather.store(service);
}

WeatherService* weatherService()
{
    return weather.load();
}

} // namespace vs
