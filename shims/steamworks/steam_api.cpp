#include "steamworks/steam_api.h"

#include <algorithm>
#include <vector>

namespace steamworks {
namespace {

struct Registration {
    CCallbackBase* callback;
    int number;
};

struct Pending {
    int number;
    std::vector<unsigned char> data;
};

struct State {
    Kit defaultKit;
    Kit* kit = &defaultKit;
    std::vector<Registration> registrations;
    std::vector<Pending> pending;
};

// The API is used from the main thread only, as Steam's callbacks are.
State& state()
{
    static State instance;
    return instance;
}

} // namespace

Kit* installKit(Kit* kit)
{
    State& s = state();
    Kit* previous = s.kit == &s.defaultKit ? nullptr : s.kit;
    s.kit = kit ? kit : &s.defaultKit;
    s.pending.clear();
    return previous;
}

void queueCallback(int number, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    state().pending.push_back({number, std::vector<unsigned char>(bytes, bytes + size)});
}

std::size_t registeredCallbacks()
{
    return state().registrations.size();
}

} // namespace steamworks

using steamworks::state;

bool SteamAPI_Init()
{
    return state().kit->init();
}

void SteamAPI_Shutdown()
{
    state().kit->shutdown();
}

void SteamAPI_RunCallbacks()
{
    auto& s = state();
    s.kit->runCallbacks();
    // A handler may queue or register; what it queues waits for the next run.
    std::vector<steamworks::Pending> due;
    due.swap(s.pending);
    for (auto& answer : due) {
        const std::vector<steamworks::Registration> receivers = s.registrations;
        for (const auto& receiver : receivers) {
            if (receiver.number == answer.number) {
                receiver.callback->Run(answer.data.data());
            }
        }
    }
}

void SteamAPI_RegisterCallback(CCallbackBase* callback, int number)
{
    state().registrations.push_back({callback, number});
}

void SteamAPI_UnregisterCallback(CCallbackBase* callback)
{
    auto& registrations = state().registrations;
    std::erase_if(registrations, [callback](const auto& r) { return r.callback == callback; });
}

HSteamUser SteamAPI_GetHSteamUser()
{
    return state().kit->user();
}

void* SteamInternal_CreateInterface(const char* version)
{
    return state().kit->findInterface(0, version);
}

void* SteamInternal_FindOrCreateUserInterface(HSteamUser user, const char* version)
{
    return state().kit->findInterface(user, version);
}

ISteamClient* SteamClient()
{
    return static_cast<ISteamClient*>(SteamInternal_CreateInterface(steamworks::kClientVersion));
}

ISteamUser* SteamUser()
{
    return static_cast<ISteamUser*>(
        SteamInternal_FindOrCreateUserInterface(SteamAPI_GetHSteamUser(), steamworks::kUserVersion));
}

ISteamFriends* SteamFriends()
{
    return static_cast<ISteamFriends*>(
        SteamInternal_FindOrCreateUserInterface(SteamAPI_GetHSteamUser(), steamworks::kFriendsVersion));
}

ISteamUtils* SteamUtils()
{
    return static_cast<ISteamUtils*>(SteamInternal_FindOrCreateUserInterface(0, steamworks::kUtilsVersion));
}

ISteamApps* SteamApps()
{
    return static_cast<ISteamApps*>(
        SteamInternal_FindOrCreateUserInterface(SteamAPI_GetHSteamUser(), steamworks::kAppsVersion));
}

ISteamUserStats* SteamUserStats()
{
    return static_cast<ISteamUserStats*>(
        SteamInternal_FindOrCreateUserInterface(SteamAPI_GetHSteamUser(), steamworks::kUserStatsVersion));
}
