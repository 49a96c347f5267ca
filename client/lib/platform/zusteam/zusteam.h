#pragma once

// The Steam back-end: starts and stops the Steam API, pumps Steam's callbacks
// each frame, reports micro-transaction answers to the shop service, tells
// the game language chosen in Steam and opens Steam links in the overlay.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/i_platform.h"

namespace zusteam {

class ZUSteam;
class AuthTicketListener;
class MicroTxnAuthorizationResponse;
class GameConnectedFriendChatMsg;

// The Steam application id of this build (the platform library's), for
// scripts while Steam is not running.
uint32_t configuredAppId();

// Logs through the sink the back-end was given in preInit (printf form);
// dropped while there is none.
void steamLog(unsigned level, const char* format, ...) __attribute__((format(printf, 2, 3)));
inline constexpr unsigned kLogDebug = 1;
inline constexpr unsigned kLogError = 5;

// Steam's warning messages, passed on at Steam's severity.
void steamWarningHook(int severity, const char* text);

// The statistics handle the statistics script objects share.
class ZUSteamStats {
public:
    explicit ZUSteamStats(ZUSteam* steam) : steam(steam) {}
    // Logs the first unmet requirement.
    bool checkRequirements() const;

    ZUSteam* steam;
};

struct FriendEntry {
    uint64_t steamId = 0;
    std::string personaName;
    int index = 0;
    int personaState = 0;
};

class ZUSteam final : public platform::IPlatform {
public:
    ZUSteam();
    ~ZUSteam() override;

    void preInit(const platform::PlatformLogSinks& sinks) override;
    bool init(const platform::PlatformServices& services) override;
    void postInit(const platform::PlatformWindowContext&) override {}
    void fini() override;
    bool shouldTerminate(const std::u16string&, std::u16string&) override { return false; }
    void update(double frameTime) override;
    bool isInitialised() const override { return initialised; }
    platform::PlatformLanguage getLanguage() const override;
    bool handlesUrl(const std::string& url) const override;
    void openUrl(const std::string& url) override;

    // Created on first use, when it asks Steam for the current statistics.
    ZUSteamStats* getStats();
    std::vector<FriendEntry> getFriendsList() const;
    // Tells the shop service the player's answer to an in-game purchase.
    void onMicroTxnAuthorization(bool authorised, uint64_t orderId, uint64_t steamId) const;

    // Shared with the script module, which requests the tickets.
    bool initialised = false;
    bool ticketValid = false;
    uint32_t authTicket = 0;
    std::string webSessionToken;

private:
    bool (*fetchUrlWithCookie_)(const std::string& url, const std::string& cookie) = nullptr;
    void (*getUrlById_)(std::string& url, const std::string& id) = nullptr;
    std::unique_ptr<AuthTicketListener> ticketListener_;
    std::unique_ptr<MicroTxnAuthorizationResponse> microTxnListener_;
    std::unique_ptr<GameConnectedFriendChatMsg> chatListener_;
    std::unique_ptr<ZUSteamStats> stats_;
};

} // namespace zusteam
