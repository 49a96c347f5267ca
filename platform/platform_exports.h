#pragma once

// The exports of the platform library (libplatform64.so): which store or
// launcher this build belongs to, the game-center library it binds, and a few
// facts about the host. Every text is a constant with static storage.

#include <cstdint>

#define PLATFORM_EXPORT extern "C" __attribute__((visibility("default")))

namespace platform {

struct OsVersion {
    uint32_t major;
    uint32_t minor;
    uint32_t build;
};

// Exported under its C++ name; the spelling is part of the interface.
__attribute__((visibility("default"))) OsVersion getOsVerion();

} // namespace platform

PLATFORM_EXPORT int getCurrentPlatform();
PLATFORM_EXPORT const char* getWineVersion();
PLATFORM_EXPORT int getHostVersionFromWine(const char** sysName, const char** release);
PLATFORM_EXPORT const char* getKPZName();
PLATFORM_EXPORT uint64_t getKPZAPIVersion();
PLATFORM_EXPORT int getBuildType();
PLATFORM_EXPORT const char* getPreferencesLocation();
PLATFORM_EXPORT uint32_t getSteamAppId();
PLATFORM_EXPORT bool isRealmInEngineConfig();
PLATFORM_EXPORT int isUnderWow64(int* isWow64);
PLATFORM_EXPORT const char* getVKPClientIdByAppId(const char* appId);
