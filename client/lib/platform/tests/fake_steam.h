#pragma once

// A Steam kit for tests: records each call as a line and plays the answers
// its fields hold. Installed while it lives.

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "steamworks/steam_api.h"

namespace zusteam::testing {

class FakeSteam final : public steamworks::Kit,
                        ISteamClient,
                        ISteamUser,
                        ISteamFriends,
                        ISteamUtils,
                        ISteamApps,
                        ISteamUserStats {
public:
    FakeSteam() { steamworks::installKit(this); }
    ~FakeSteam() override { steamworks::installKit(nullptr); }

    struct Friend {
        uint64_t id;
        std::string name;
        int state;
    };

    // Answers.
    bool initAnswer = true;
    bool started = false;
    bool interfaces = true; // offered only while started
    uint64_t steamId = 76561198000000001ull;
    bool loggedOn = true;
    std::string language = "english";
    std::string personaName = "Captain";
    int friendCount = -2; // -2: the size of `friends`
    std::vector<Friend> friends;
    uint32_t restrictions = 0;
    bool replyAnswer = true;
    uint32_t appId = 480;
    std::string ticket = "\x01\x02\xab";
    HAuthTicket nextTicket = 11;
    int beginAnswer = k_EBeginAuthSessionResultOK;
    std::map<std::string, bool> statAnswers; // per call name; true when absent
    std::map<std::string, int32_t> intStats;
    std::map<std::string, float> floatStats;
    bool achieved = true;

    // What was called, in order.
    std::vector<std::string> calls;
    int count(const std::string& call) const
    {
        int n = 0;
        for (const auto& c : calls) {
            n += c == call;
        }
        return n;
    }

    // Kit
    bool init() override
    {
        calls.push_back("SteamAPI_Init");
        started = initAnswer;
        return initAnswer;
    }
    void shutdown() override
    {
        calls.push_back("SteamAPI_Shutdown");
        started = false;
    }
    void runCallbacks() override { calls.push_back("SteamAPI_RunCallbacks"); }
    HSteamUser user() override { return 1; }
    void* findInterface(HSteamUser, const char* version) override
    {
        if (!started || !interfaces) {
            return nullptr;
        }
        const std::string v = version;
        if (v == steamworks::kClientVersion)
            return static_cast<ISteamClient*>(this);
        if (v == steamworks::kUserVersion)
            return static_cast<ISteamUser*>(this);
        if (v == steamworks::kFriendsVersion)
            return static_cast<ISteamFriends*>(this);
        if (v == steamworks::kUtilsVersion)
            return static_cast<ISteamUtils*>(this);
        if (v == steamworks::kAppsVersion)
            return static_cast<ISteamApps*>(this);
        if (v == steamworks::kUserStatsVersion)
            return static_cast<ISteamUserStats*>(this);
        return nullptr;
    }

    // ISteamClient
    void SetWarningMessageHook(SteamAPIWarningMessageHook_t hook) override
    {
        calls.push_back("SetWarningMessageHook");
        warningHook = hook;
    }
    SteamAPIWarningMessageHook_t warningHook = nullptr;

    // ISteamUser
    uint64_t GetSteamID() override { return steamId; }
    bool BLoggedOn() override { return loggedOn; }
    HAuthTicket GetAuthSessionTicket(void* buffer, int size, uint32_t* length, const void*) override
    {
        calls.push_back("GetAuthSessionTicket " + std::to_string(size));
        std::memcpy(buffer, ticket.data(), ticket.size());
        *length = static_cast<uint32_t>(ticket.size());
        return nextTicket++;
    }
    void CancelAuthTicket(HAuthTicket handle) override
    {
        calls.push_back("CancelAuthTicket " + std::to_string(handle));
    }
    int BeginAuthSession(const void* data, int size, uint64_t id) override
    {
        calls.push_back("BeginAuthSession " + std::string(static_cast<const char*>(data), size) + " " +
                        std::to_string(id));
        return beginAnswer;
    }
    void EndAuthSession(uint64_t id) override { calls.push_back("EndAuthSession " + std::to_string(id)); }

    // ISteamFriends
    const char* GetPersonaName() override { return personaName.c_str(); }
    int GetFriendCount(int flags) override
    {
        calls.push_back("GetFriendCount " + std::to_string(flags));
        return friendCount == -2 ? int(friends.size()) : friendCount;
    }
    uint64_t GetFriendByIndex(int index, int) override
    {
        return index >= 0 && size_t(index) < friends.size() ? friends[index].id : 0;
    }
    const char* GetFriendPersonaName(uint64_t id) override
    {
        for (const auto& f : friends) {
            if (f.id == id)
                return f.name.c_str();
        }
        return "";
    }
    int GetFriendPersonaState(uint64_t id) override
    {
        for (const auto& f : friends) {
            if (f.id == id)
                return f.state;
        }
        return 0;
    }
    void ActivateGameOverlayToWebPage(const char* url, int mode) override
    {
        calls.push_back("ActivateGameOverlayToWebPage '" + std::string(url) + "' " + std::to_string(mode));
    }
    bool SetListenForFriendsMessages(bool listen) override
    {
        calls.push_back(std::string("SetListenForFriendsMessages ") + (listen ? "true" : "false"));
        return true;
    }
    uint32_t GetUserRestrictions() override { return restrictions; }
    bool ReplyToFriendMessage(uint64_t id, const char* message) override
    {
        calls.push_back("ReplyToFriendMessage " + std::to_string(id) + " " + message);
        return replyAnswer;
    }

    // ISteamUtils
    uint32_t GetAppID() override { return appId; }

    // ISteamApps
    const char* GetCurrentGameLanguage() override { return language.c_str(); }

    // ISteamUserStats
    bool stat(const std::string& call)
    {
        calls.push_back(call);
        const auto found = statAnswers.find(call.substr(0, call.find(' ')));
        return found == statAnswers.end() || found->second;
    }
    bool RequestCurrentStats() override { return stat("RequestCurrentStats"); }
    bool SetAchievement(const char* name) override { return stat("SetAchievement " + std::string(name)); }
    bool GetAchievement(const char* name, bool* out) override
    {
        *out = achieved;
        return stat("GetAchievement " + std::string(name));
    }
    bool ClearAchievement(const char* name) override { return stat("ClearAchievement " + std::string(name)); }
    bool IndicateAchievementProgress(const char* name, uint32_t current, uint32_t maximum) override
    {
        return stat("IndicateAchievementProgress " + std::string(name) + " " + std::to_string(current) + " " +
                    std::to_string(maximum));
    }
    bool ResetAllStats(bool achievementsToo) override
    {
        return stat(std::string("ResetAllStats ") + (achievementsToo ? "true" : "false"));
    }
    bool SetStat(const char* name, int32_t value) override
    {
        return stat("SetStatInt " + std::string(name) + " " + std::to_string(value));
    }
    bool SetStat(const char* name, float value) override
    {
        return stat("SetStatFloat " + std::string(name) + " " + std::to_string(value));
    }
    bool GetStat(const char* name, int32_t* value) override
    {
        calls.push_back("GetStatInt " + std::string(name));
        const auto found = intStats.find(name);
        if (found == intStats.end())
            return false;
        *value = found->second;
        return true;
    }
    bool GetStat(const char* name, float* value) override
    {
        calls.push_back("GetStatFloat " + std::string(name));
        const auto found = floatStats.find(name);
        if (found == floatStats.end())
            return false;
        *value = found->second;
        return true;
    }
    bool UpdateAvgRateStat(const char* name, float count, double length) override
    {
        return stat("UpdateAvgRateStat " + std::string(name) + " " + std::to_string(count) + " " +
                    std::to_string(length));
    }
    bool StoreStats() override { return stat("StoreStats"); }
};

} // namespace zusteam::testing
