#pragma once

// The part of the Steamworks API the client calls. The kit is not on this
// machine: by default the API does not start and no interface is available;
// tests install a kit of their own (steamworks::installKit).

#include <cstddef>
#include <cstdint>

using HSteamUser = int32_t;
using HAuthTicket = uint32_t;
using SteamAPIWarningMessageHook_t = void (*)(int severity, const char* text);

inline constexpr int k_EResultOK = 1;
inline constexpr int k_EBeginAuthSessionResultOK = 0;
inline constexpr int k_EFriendFlagImmediate = 4;
inline constexpr int k_EActivateGameOverlayToWebPageMode_Modal = 1;

// Answers Steam delivers through SteamAPI_RunCallbacks.
struct GetAuthSessionTicketResponse_t {
    static constexpr int k_iCallback = 163;
    HAuthTicket m_hAuthTicket;
    int m_eResult;
};
struct MicroTxnAuthorizationResponse_t {
    static constexpr int k_iCallback = 152;
    uint32_t m_unAppID;
    uint64_t m_ulOrderID;
    uint8_t m_bAuthorized;
};
struct GameConnectedFriendChatMsg_t {
    static constexpr int k_iCallback = 343;
    uint64_t m_steamIDUser;
    int m_iMessageID;
};

// A registered receiver of one callback number.
class CCallbackBase {
public:
    virtual ~CCallbackBase() = default;
    virtual void Run(void* parameter) = 0;
};

// A receiver whose handler is a member of the class deriving from it.
template <class Receiver, class Parameter>
class CCallback : public CCallbackBase {
public:
    using Handler = void (Receiver::*)(Parameter*);
    explicit CCallback(Handler handler) : handler_(handler) {}
    void Run(void* parameter) override
    {
        (static_cast<Receiver*>(this)->*handler_)(static_cast<Parameter*>(parameter));
    }

private:
    Handler handler_;
};

class ISteamClient {
public:
    virtual void SetWarningMessageHook(SteamAPIWarningMessageHook_t hook) = 0;

protected:
    ~ISteamClient() = default;
};

class ISteamUser {
public:
    virtual uint64_t GetSteamID() = 0;
    virtual bool BLoggedOn() = 0;
    // `identity` is the network identity of the peer; the client passes none.
    virtual HAuthTicket GetAuthSessionTicket(void* ticket, int size, uint32_t* length, const void* identity) = 0;
    virtual void CancelAuthTicket(HAuthTicket ticket) = 0;
    virtual int BeginAuthSession(const void* ticket, int size, uint64_t steamId) = 0;
    virtual void EndAuthSession(uint64_t steamId) = 0;

protected:
    ~ISteamUser() = default;
};

class ISteamFriends {
public:
    virtual const char* GetPersonaName() = 0;
    virtual int GetFriendCount(int flags) = 0;
    virtual uint64_t GetFriendByIndex(int index, int flags) = 0;
    virtual const char* GetFriendPersonaName(uint64_t steamId) = 0;
    virtual int GetFriendPersonaState(uint64_t steamId) = 0;
    virtual void ActivateGameOverlayToWebPage(const char* url, int mode) = 0;
    virtual bool SetListenForFriendsMessages(bool listen) = 0;
    virtual uint32_t GetUserRestrictions() = 0;
    virtual bool ReplyToFriendMessage(uint64_t steamId, const char* message) = 0;

protected:
    ~ISteamFriends() = default;
};

class ISteamUtils {
public:
    virtual uint32_t GetAppID() = 0;

protected:
    ~ISteamUtils() = default;
};

class ISteamApps {
public:
    virtual const char* GetCurrentGameLanguage() = 0;

protected:
    ~ISteamApps() = default;
};

class ISteamUserStats {
public:
    virtual bool RequestCurrentStats() = 0;
    virtual bool SetAchievement(const char* name) = 0;
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    virtual bool ClearAchievement(const char* name) = 0;
    virtual bool IndicateAchievementProgress(const char* name, uint32_t current, uint32_t maximum) = 0;
    virtual bool ResetAllStats(bool achievementsToo) = 0;
    virtual bool SetStat(const char* name, int32_t value) = 0;
    virtual bool SetStat(const char* name, float value) = 0;
    virtual bool GetStat(const char* name, int32_t* value) = 0;
    virtual bool GetStat(const char* name, float* value) = 0;
    virtual bool UpdateAvgRateStat(const char* name, float countThisSession, double sessionLength) = 0;
    virtual bool StoreStats() = 0;

protected:
    ~ISteamUserStats() = default;
};

bool SteamAPI_Init();
void SteamAPI_Shutdown();
void SteamAPI_RunCallbacks();
void SteamAPI_RegisterCallback(CCallbackBase* callback, int number);
void SteamAPI_UnregisterCallback(CCallbackBase* callback);
HSteamUser SteamAPI_GetHSteamUser();
void* SteamInternal_CreateInterface(const char* version);
void* SteamInternal_FindOrCreateUserInterface(HSteamUser user, const char* version);

// The interfaces, null while Steam does not provide them.
ISteamClient* SteamClient();
ISteamUser* SteamUser();
ISteamFriends* SteamFriends();
ISteamUtils* SteamUtils();
ISteamApps* SteamApps();
ISteamUserStats* SteamUserStats();

namespace steamworks {

inline constexpr const char* kClientVersion = "SteamClient020";
inline constexpr const char* kUserVersion = "SteamUser023";
inline constexpr const char* kFriendsVersion = "SteamFriends017";
inline constexpr const char* kUtilsVersion = "SteamUtils010";
inline constexpr const char* kAppsVersion = "STEAMAPPS_INTERFACE_VERSION008";
inline constexpr const char* kUserStatsVersion = "STEAMUSERSTATS_INTERFACE_VERSION012";

// What answers the API. The default answers as a machine without Steam.
class Kit {
public:
    virtual ~Kit() = default;
    virtual bool init() { return false; }
    virtual void shutdown() {}
    // Called at the start of every SteamAPI_RunCallbacks.
    virtual void runCallbacks() {}
    virtual HSteamUser user() { return 0; }
    // The interface of `version` for `user` (0 for the per-process ones), or
    // null.
    virtual void* findInterface(HSteamUser /*user*/, const char* /*version*/) { return nullptr; }
};

// Installs a kit (null restores the default); returns the one it replaces.
// Pending callbacks are dropped.
Kit* installKit(Kit* kit);
// Queues an answer for the registered receivers of `number`; it is copied
// and delivered by the next SteamAPI_RunCallbacks.
void queueCallback(int number, const void* data, std::size_t size);
template <class T>
void queueCallback(const T& answer)
{
    queueCallback(T::k_iCallback, &answer, sizeof answer);
}
// Registered receivers (for tests).
std::size_t registeredCallbacks();

} // namespace steamworks
