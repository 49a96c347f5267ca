#pragma once

#include <string_view>

// Labels under which graphics settings are registered.
namespace GraphicsSettingLabels {
// Textures.
inline constexpr std::string_view textureQuality = "TEXTURE_QUALITY";
inline constexpr std::string_view textureFiltering = "TEXTURE_FILTERING";
// Sea and reflections.
inline constexpr std::string_view seaReflectionQuality = "SEA_REFLECTION_QUALITY";
inline constexpr std::string_view screenSpaceReflections = "SCREENSPACE_REFLECTIONS";
inline constexpr std::string_view seaSimulationQuality = "SEA_SIMULATION_QUALITY";
// Particles.
inline constexpr std::string_view particleQuality = "PARTICLE_QUALITY";
inline constexpr std::string_view particlesPreset = "PARTICLES_PRESET";
inline constexpr std::string_view particlesShadowsQuality = "PARTICLES_SHADOWS_QUALITY";
// Anti-aliasing and post-processing.
inline constexpr std::string_view colorblindMode = "COLORBLIND_MODE";
inline constexpr std::string_view fxaaQuality = "FXAA_QUALITY";
inline constexpr std::string_view txaa = "TXAA";
inline constexpr std::string_view fidelityFxCas = "FIDELITY_FX_CAS";
inline constexpr std::string_view postProcessing = "POST_PROCESSING";
// Lighting.
inline constexpr std::string_view shadowsQuality = "SHADOWS_QUALITY";
inline constexpr std::string_view lightingQuality = "LIGHTING_QUALITY";
inline constexpr std::string_view dynamicLighting = "DYNAMIC_LIGHTING";
// Lone labels.
inline constexpr std::string_view cloudsQuality = "CLOUDS_QUALITY";
inline constexpr std::string_view objectLod = "OBJECT_LOD";
inline constexpr std::string_view soundPreset = "SOUND_PRESET";
inline constexpr std::string_view forestQuality = "FOREST_QUALITY";
inline constexpr std::string_view hardwareQuality = "HARDWARE_QUALITY";
} // namespace GraphicsSettingLabels
