#pragma once

// An Epic Online Services kit for tests: records calls, answers from its
// fields, and runs completions only inside EOS_Platform_Tick. Installed while
// it lives.

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "eos/eos_sdk.h"

namespace zueos::testing {

class FakeEos final : public eos::Kit {
public:
    struct Offer {
        std::string id;
        std::string title;
        std::string currency = "USD";
        uint64_t current = 499;
        uint64_t original = 999;
        uint32_t discount = 50;
        int64_t expiration = -1;
        bool available = true;
        int32_t limit = 1;
        std::vector<std::pair<std::string, std::string>> items;

        static Offer plain(std::string id, std::string title)
        {
            Offer offer;
            offer.id = std::move(id);
            offer.title = std::move(title);
            return offer;
        }
    };

    FakeEos() { eos::installKit(this); }
    ~FakeEos() override { eos::installKit(nullptr); }

    // Answers.
    EOS_EResult initResult = EOS_Success;
    EOS_EResult logCallbackResult = EOS_Success;
    EOS_EResult loginResult = EOS_Success;
    EOS_EResult accountIdResult = EOS_Success;
    EOS_EResult logoutResult = EOS_Success;
    EOS_EResult tokenResult = EOS_Success;
    EOS_EResult connectResult = EOS_Success;
    EOS_EResult createUserResult = EOS_Success;
    EOS_EResult offersResult = EOS_Success;
    EOS_EResult checkoutResult = EOS_Success;
    EOS_EResult unlockResult = EOS_Success;
    EOS_EResult ingestResult = EOS_Success;
    int failingOfferCopy = -1;
    std::vector<Offer> offers;
    std::map<std::string, int64_t> achievements; // unlock time, -1 when locked
    std::map<std::string, int32_t> serverStats;
    std::map<std::string, int32_t> cachedStats; // as of the last statistics query

    std::vector<std::string> calls;
    std::vector<std::function<void()>> pending;
    EOS_LogMessageFunc logCallback = nullptr;
    bool loggedIn = false;

    int count(const std::string& call) const
    {
        int n = 0;
        for (const auto& c : calls) {
            n += c == call;
        }
        return n;
    }

    EOS_EResult initialize(const EOS_InitializeOptions* o) override
    {
        calls.push_back(std::string("EOS_Initialize ") + o->ProductName + " " + o->ProductVersion);
        return initResult;
    }
    EOS_EResult shutdown() override
    {
        calls.push_back("EOS_Shutdown");
        return EOS_Success;
    }
    EOS_EResult setLogCallback(EOS_LogMessageFunc callback) override
    {
        logCallback = callback;
        return logCallbackResult;
    }
    EOS_EResult setLogLevel(int32_t category, int32_t level) override
    {
        calls.push_back("EOS_Logging_SetLogLevel " + std::to_string(category) + " " + std::to_string(level));
        return EOS_Success;
    }
    EOS_HPlatform createPlatform(const EOS_Platform_Options*) override { return platform(); }
    void releasePlatform(EOS_HPlatform) override { calls.push_back("EOS_Platform_Release"); }
    void tick(EOS_HPlatform) override
    {
        std::vector<std::function<void()>> due;
        due.swap(pending);
        for (auto& completion : due) {
            completion();
        }
    }
    void* interfaceOf(EOS_HPlatform, const char*) override { return this; }

    void login(const EOS_Auth_LoginOptions* o, void* data, EOS_Auth_OnLoginCallback done) override
    {
        calls.push_back(std::string("EOS_Auth_Login ") + o->Credentials->Token + " " +
                        std::to_string(o->Credentials->Type));
        pending.push_back([this, data, done] {
            loggedIn = loginResult == EOS_Success;
            const EOS_Auth_LoginCallbackInfo info{loginResult, data, loggedIn ? account() : nullptr};
            done(&info);
        });
    }
    void logout(const EOS_Auth_LogoutOptions*, void* data, EOS_Auth_OnLogoutCallback done) override
    {
        calls.push_back("EOS_Auth_Logout");
        pending.push_back([this, data, done] {
            loggedIn = false;
            const EOS_Auth_LogoutCallbackInfo info{logoutResult, data, account()};
            done(&info);
        });
    }
    int32_t loginStatus(EOS_EpicAccountId id) override { return id && loggedIn ? EOS_LS_LoggedIn : 0; }
    EOS_EResult copyUserAuthToken(EOS_EpicAccountId, EOS_Auth_Token** out) override
    {
        if (tokenResult != EOS_Success) {
            return tokenResult;
        }
        *out = new EOS_Auth_Token{1, "access-token"};
        return EOS_Success;
    }
    void releaseToken(EOS_Auth_Token* token) override { delete token; }
    EOS_EResult accountIdToString(EOS_EpicAccountId, char* buffer, int32_t* length) override
    {
        if (accountIdResult == EOS_Success) {
            std::strncpy(buffer, "0123456789abcdef0123456789abcdef", size_t(*length));
        }
        return accountIdResult;
    }

    void connectLogin(const EOS_Connect_LoginOptions* o, void* data, EOS_Connect_OnLoginCallback done) override
    {
        calls.push_back(std::string("EOS_Connect_Login ") + o->Credentials->Token);
        pending.push_back([this, data, done] {
            const EOS_Connect_LoginCallbackInfo info{connectResult, data,
                                                     connectResult == EOS_Success ? productUser() : nullptr,
                                                     reinterpret_cast<EOS_ContinuanceToken>(this)};
            done(&info);
        });
    }
    void createUser(const EOS_Connect_CreateUserOptions*, void* data, EOS_Connect_OnCreateUserCallback done) override
    {
        calls.push_back("EOS_Connect_CreateUser");
        pending.push_back([this, data, done] {
            const EOS_Connect_CreateUserCallbackInfo info{createUserResult, data,
                                                          createUserResult == EOS_Success ? productUser() : nullptr};
            done(&info);
        });
    }
    EOS_EResult productUserIdToString(EOS_ProductUserId id, char* buffer, int32_t* length) override
    {
        if (!id) {
            return EOS_InvalidProductUserID;
        }
        std::strncpy(buffer, "puid", size_t(*length));
        return EOS_Success;
    }
    EOS_Bool productUserIdIsValid(EOS_ProductUserId id) override { return id != nullptr; }

    void queryOffers(const EOS_Ecom_QueryOffersOptions*, void* data, EOS_Ecom_OnQueryOffersCallback done) override
    {
        calls.push_back("EOS_Ecom_QueryOffers");
        pending.push_back([this, data, done] {
            const EOS_Ecom_QueryOffersCallbackInfo info{offersResult, data, account()};
            done(&info);
        });
    }
    uint32_t offerCount(EOS_EpicAccountId) override { return uint32_t(offers.size()); }
    EOS_EResult copyOffer(EOS_EpicAccountId, uint32_t index, EOS_Ecom_CatalogOffer** out) override
    {
        if (int(index) == failingOfferCopy || index >= offers.size()) {
            return EOS_NotFound;
        }
        const Offer& o = offers[index];
        *out = new EOS_Ecom_CatalogOffer{3,          o.id.c_str(), o.title.c_str(), o.currency.c_str(),
                                         o.discount, o.expiration, o.limit,         o.available ? 1 : 0,
                                         o.original, o.current};
        ++copiesHeld;
        return EOS_Success;
    }
    void releaseOffer(EOS_Ecom_CatalogOffer* offer) override
    {
        delete offer;
        --copiesHeld;
    }
    const Offer* find(const char* id) const
    {
        for (const auto& o : offers) {
            if (o.id == id)
                return &o;
        }
        return nullptr;
    }
    uint32_t offerItemCount(EOS_EpicAccountId, const char* id) override
    {
        const Offer* o = find(id);
        return o ? uint32_t(o->items.size()) : 0;
    }
    EOS_EResult copyOfferItem(EOS_EpicAccountId, const char* id, uint32_t index, EOS_Ecom_CatalogItem** out) override
    {
        const Offer* o = find(id);
        if (!o || index >= o->items.size()) {
            return EOS_NotFound;
        }
        *out = new EOS_Ecom_CatalogItem{1, o->items[index].first.c_str(), o->items[index].second.c_str()};
        ++copiesHeld;
        return EOS_Success;
    }
    void releaseOfferItem(EOS_Ecom_CatalogItem* item) override
    {
        delete item;
        --copiesHeld;
    }
    void checkout(const EOS_Ecom_CheckoutOptions* o, void* data, EOS_Ecom_OnCheckoutCallback done) override
    {
        calls.push_back(std::string("EOS_Ecom_Checkout ") + o->Entries[0].OfferId);
        pending.push_back([this, data, done] {
            const EOS_Ecom_CheckoutCallbackInfo info{checkoutResult, data, account(),
                                                     checkoutResult == EOS_Success ? "tx-1" : nullptr};
            done(&info);
        });
    }

    void queryDefinitions(const EOS_Achievements_QueryDefinitionsOptions*, void*,
                          EOS_Achievements_OnQueryDefinitionsCompleteCallback done) override
    {
        calls.push_back("EOS_Achievements_QueryDefinitions");
        pending.push_back([done] {
            const EOS_Achievements_OnQueryDefinitionsCompleteCallbackInfo info{EOS_Success, nullptr};
            done(&info);
        });
    }
    void queryPlayerAchievements(const EOS_Achievements_QueryPlayerAchievementsOptions*, void*,
                                 EOS_Achievements_OnQueryPlayerAchievementsCompleteCallback done) override
    {
        calls.push_back("EOS_Achievements_QueryPlayerAchievements");
        pending.push_back([done] {
            const EOS_Achievements_OnQueryPlayerAchievementsCompleteCallbackInfo info{EOS_Success, nullptr};
            done(&info);
        });
    }
    void unlockAchievements(const EOS_Achievements_UnlockAchievementsOptions* o, void*,
                            EOS_Achievements_OnUnlockAchievementsCompleteCallback done) override
    {
        calls.push_back(std::string("EOS_Achievements_UnlockAchievements ") + o->AchievementIds[0]);
        pending.push_back([this, done] {
            const EOS_Achievements_OnUnlockAchievementsCompleteCallbackInfo info{unlockResult, nullptr};
            done(&info);
        });
    }
    EOS_EResult copyPlayerAchievement(const EOS_Achievements_CopyPlayerAchievementByAchievementIdOptions* o,
                                      EOS_Achievements_PlayerAchievement** out) override
    {
        const auto found = achievements.find(o->AchievementId);
        if (found == achievements.end()) {
            return EOS_NotFound;
        }
        *out = new EOS_Achievements_PlayerAchievement{2, o->AchievementId, 1.0, found->second};
        return EOS_Success;
    }
    void releasePlayerAchievement(EOS_Achievements_PlayerAchievement* a) override { delete a; }

    void queryStats(const EOS_Stats_QueryStatsOptions*, void*, EOS_Stats_OnQueryStatsCompleteCallback done) override
    {
        calls.push_back("EOS_Stats_QueryStats");
        pending.push_back([this, done] {
            cachedStats = serverStats;
            const EOS_Stats_OnQueryStatsCompleteCallbackInfo info{EOS_Success, nullptr};
            done(&info);
        });
    }
    void ingestStat(const EOS_Stats_IngestStatOptions* o, void*, EOS_Stats_OnIngestStatCompleteCallback done) override
    {
        calls.push_back(std::string("EOS_Stats_IngestStat ") + o->Stats[0].StatName + " " +
                        std::to_string(o->Stats[0].IngestAmount));
        const std::string name = o->Stats[0].StatName;
        const int32_t amount = o->Stats[0].IngestAmount;
        pending.push_back([this, done, name, amount] {
            if (ingestResult == EOS_Success) {
                serverStats[name] += amount;
            }
            const EOS_Stats_IngestStatCompleteCallbackInfo info{ingestResult, nullptr};
            done(&info);
        });
    }
    EOS_EResult copyStat(const EOS_Stats_CopyStatByNameOptions* o, EOS_Stats_Stat** out) override
    {
        const auto found = cachedStats.find(o->Name);
        if (found == cachedStats.end()) {
            return EOS_NotFound;
        }
        *out = new EOS_Stats_Stat{1, o->Name, found->second};
        return EOS_Success;
    }
    void releaseStat(EOS_Stats_Stat* stat) override { delete stat; }

    EOS_HPlatform platform() { return reinterpret_cast<EOS_HPlatform>(this); }
    EOS_EpicAccountId account() { return reinterpret_cast<EOS_EpicAccountId>(&loggedIn); }
    EOS_ProductUserId productUser() { return reinterpret_cast<EOS_ProductUserId>(&calls); }

    int copiesHeld = 0;
};

} // namespace zueos::testing
