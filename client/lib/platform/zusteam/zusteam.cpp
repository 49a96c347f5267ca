#include "platform/zusteam/zusteam.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/platform_exports.h"
#include "steamworks/steam_api.h"

namespace zusteam {
namespace {

// Written by preInit before Steam starts, cleared by the destructor after
// fini; Steam's warning hook may read it from a thread of Steam's.
void (*g_log)(unsigned level, const char* text) = nullptr;

constexpr std::string_view kOverlayPrefix = "steam://openurl/";

} // namespace

uint32_t configuredAppId()
{
    return getSteamAppId();
}

void steamLog(unsigned level, const char* format, ...)
{
    auto* log = g_log;
    if (!log) {
        return;
    }
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    log(level, text);
}

void steamWarningHook(int severity, const char* text)
{
    if (auto* log = g_log) {
        log(static_cast<unsigned>(severity), text ? text : "");
    }
}

class AuthTicketListener final : public CCallback<AuthTicketListener, GetAuthSessionTicketResponse_t> {
public:
    explicit AuthTicketListener(ZUSteam* owner) : CCallback(&AuthTicketListener::onTicketResponse), owner(owner) {}
    // The handle in the answer is not compared with the one last requested:
    // the latest answer decides.
    void onTicketResponse(GetAuthSessionTicketResponse_t* answer)
    {
        owner->ticketValid = answer->m_eResult == k_EResultOK;
    }

    ZUSteam* owner;
};

class MicroTxnAuthorizationResponse final
    : public CCallback<MicroTxnAuthorizationResponse, MicroTxnAuthorizationResponse_t> {
public:
    explicit MicroTxnAuthorizationResponse(ZUSteam* owner)
        : CCallback(&MicroTxnAuthorizationResponse::onResponse), owner(owner)
    {
    }
    void onResponse(MicroTxnAuthorizationResponse_t* answer)
    {
        steamLog(kLogDebug, "Got Callback Data m_bAuthorized:%d, m_ulOrderID:%llu, m_unAppID:%d\n",
                 int(answer->m_bAuthorized), static_cast<unsigned long long>(answer->m_ulOrderID),
                 int(answer->m_unAppID));
        ISteamUser* user = owner->initialised ? SteamUser() : nullptr;
        const uint64_t steamId = user ? user->GetSteamID() : 0;
        owner->onMicroTxnAuthorization(answer->m_bAuthorized != 0, answer->m_ulOrderID, steamId);
    }

    ZUSteam* owner;
};

class GameConnectedFriendChatMsg final : public CCallback<GameConnectedFriendChatMsg, GameConnectedFriendChatMsg_t> {
public:
    explicit GameConnectedFriendChatMsg(ZUSteam* owner)
        : CCallback(&GameConnectedFriendChatMsg::onMessage), owner(owner)
    {
    }
    void onMessage(GameConnectedFriendChatMsg_t* message)
    {
        steamLog(kLogDebug, "Received Steam message id %d from %llu\n", message->m_iMessageID,
                 static_cast<unsigned long long>(message->m_steamIDUser));
    }

    ZUSteam* owner;
};

namespace {

template <class Listener, class Answer>
void registerListener(std::unique_ptr<Listener>& field, ZUSteam* owner)
{
    if (field) {
        SteamAPI_UnregisterCallback(field.get());
    }
    field = std::make_unique<Listener>(owner);
    SteamAPI_RegisterCallback(field.get(), Answer::k_iCallback);
}

template <class Listener>
void unregisterListener(std::unique_ptr<Listener>& field)
{
    if (field) {
        SteamAPI_UnregisterCallback(field.get());
        field.reset();
    }
}

} // namespace

bool ZUSteamStats::checkRequirements() const
{
    if (!steam->isInitialised()) {
        steamLog(kLogError, "Steam is not initialized\n");
        return false;
    }
    ISteamUser* user = SteamUser();
    if (!SteamUserStats() || !user) {
        steamLog(kLogError, "Could not get Steam API\n");
        return false;
    }
    if (!user->BLoggedOn()) {
        steamLog(kLogError, "Steam user is not logged in\n");
        return false;
    }
    return true;
}

ZUSteam::ZUSteam() = default;

ZUSteam::~ZUSteam()
{
    g_log = nullptr;
    stats_.reset();
    unregisterListener(chatListener_);
    unregisterListener(microTxnListener_);
    unregisterListener(ticketListener_);
}

void ZUSteam::preInit(const platform::PlatformLogSinks& sinks)
{
    g_log = sinks.log;
}

bool ZUSteam::init(const platform::PlatformServices& services)
{
    if (initialised) {
        return true;
    }
    if (!SteamAPI_Init()) {
        fini();
        return false;
    }
    fetchUrlWithCookie_ = services.fetchUrlWithCookie;
    getUrlById_ = services.getUrlById;
    if (g_log) {
        if (ISteamClient* client = SteamClient()) {
            client->SetWarningMessageHook(&steamWarningHook);
        }
    }
    initialised = true;
    registerListener<AuthTicketListener, GetAuthSessionTicketResponse_t>(ticketListener_, this);
    registerListener<MicroTxnAuthorizationResponse, MicroTxnAuthorizationResponse_t>(microTxnListener_, this);
    registerListener<GameConnectedFriendChatMsg, GameConnectedFriendChatMsg_t>(chatListener_, this);
    if (ISteamFriends* friends = SteamFriends()) {
        friends->SetListenForFriendsMessages(true);
    }
    return true;
}

void ZUSteam::fini()
{
    if (!initialised) {
        return;
    }
    SteamAPI_Shutdown();
    initialised = false;
    ticketValid = false;
}

void ZUSteam::update(double)
{
    if (initialised) {
        SteamAPI_RunCallbacks();
    }
}

platform::PlatformLanguage ZUSteam::getLanguage() const
{
    platform::PlatformLanguage language;
    language.kind = platform::PlatformLanguage::SteamLanguage;
    if (ISteamApps* apps = initialised ? SteamApps() : nullptr) {
        const char* name = apps->GetCurrentGameLanguage();
        if (name && std::strlen(name) < 256) {
            language.value = name;
        }
    }
    return language;
}

bool ZUSteam::handlesUrl(const std::string& url) const
{
    if (url.size() < kOverlayPrefix.size()) {
        return false;
    }
    for (size_t i = 0; i < kOverlayPrefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != kOverlayPrefix[i]) {
            return false;
        }
    }
    return true;
}

void ZUSteam::openUrl(const std::string& url)
{
    if (url.size() < kOverlayPrefix.size()) {
        return;
    }
    if (ISteamFriends* friends = SteamFriends()) {
        friends->ActivateGameOverlayToWebPage(url.c_str() + kOverlayPrefix.size(),
                                              k_EActivateGameOverlayToWebPageMode_Modal);
    }
}

ZUSteamStats* ZUSteam::getStats()
{
    if (!stats_) {
        auto stats = std::make_unique<ZUSteamStats>(this);
        if (stats->checkRequirements()) {
            SteamUserStats()->RequestCurrentStats();
        } else {
            steamLog(kLogError, "ZUSteamStats::requestCurrentStats: Requirements are not met\n");
        }
        stats_ = std::move(stats);
    }
    return stats_.get();
}

std::vector<FriendEntry> ZUSteam::getFriendsList() const
{
    std::vector<FriendEntry> list;
    ISteamFriends* friends = initialised ? SteamFriends() : nullptr;
    if (!friends) {
        return list;
    }
    int count = friends->GetFriendCount(k_EFriendFlagImmediate);
    if (count == -1) {
        steamLog(kLogError, "GetFriendCount returned -1, the current user is not logged in.\n");
        count = 0;
    }
    for (int index = 0; index < count; ++index) {
        FriendEntry entry;
        entry.steamId = friends->GetFriendByIndex(index, k_EFriendFlagImmediate);
        const char* name = friends->GetFriendPersonaName(entry.steamId);
        entry.personaName = name ? name : "";
        entry.index = index;
        entry.personaState = friends->GetFriendPersonaState(entry.steamId);
        list.push_back(std::move(entry));
    }
    return list;
}

void ZUSteam::onMicroTxnAuthorization(bool authorised, uint64_t orderId, uint64_t steamId) const
{
    if (!fetchUrlWithCookie_ || !getUrlById_) {
        return;
    }
    std::string address;
    getUrlById_(address, authorised ? "shopInGameConfirmation" : "shopInGameCancellation");
    address += std::to_string(orderId) + "/?steamuserid=" + std::to_string(steamId);
    fetchUrlWithCookie_(address, "wsauth_token=" + webSessionToken);
}

} // namespace zusteam
