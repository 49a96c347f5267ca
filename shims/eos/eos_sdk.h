#pragma once

// The part of the Epic Online Services SDK the client calls. The SDK is not
// on this machine: by default it does not start; tests install a kit of
// their own (eos::installKit). Completions run only inside EOS_Platform_Tick.

#include <cstdint>

using EOS_EResult = int32_t;
inline constexpr EOS_EResult EOS_Success = 0;
inline constexpr EOS_EResult EOS_NoConnection = 1;
inline constexpr EOS_EResult EOS_InvalidCredentials = 2;
inline constexpr EOS_EResult EOS_InvalidUser = 3;
inline constexpr EOS_EResult EOS_InvalidParameters = 10;
inline constexpr EOS_EResult EOS_NotConfigured = 14;
inline constexpr EOS_EResult EOS_Canceled = 17;
inline constexpr EOS_EResult EOS_NotFound = 18;
inline constexpr EOS_EResult EOS_InvalidProductUserID = 27;
inline constexpr EOS_EResult EOS_UnexpectedError = 0x7FFFFFFF;

using EOS_Bool = int32_t;
using EOS_HPlatform = struct EOS_PlatformHandle*;
using EOS_HAuth = struct EOS_AuthHandle*;
using EOS_HConnect = struct EOS_ConnectHandle*;
using EOS_HEcom = struct EOS_EcomHandle*;
using EOS_HStats = struct EOS_StatsHandle*;
using EOS_HAchievements = struct EOS_AchievementsHandle*;
using EOS_EpicAccountId = struct EOS_EpicAccountIdDetails*;
using EOS_ProductUserId = struct EOS_ProductUserIdDetails*;
using EOS_ContinuanceToken = struct EOS_ContinuanceTokenDetails*;

inline constexpr int32_t EOS_LS_LoggedIn = 2;
inline constexpr int32_t EOS_LCT_RefreshToken = 5;
inline constexpr int32_t EOS_ECT_EPIC = 0;
inline constexpr uint64_t EOS_AS_BasicProfile = 1;
inline constexpr int64_t EOS_ACHIEVEMENTS_ACHIEVEMENT_UNLOCKTIME_UNDEFINED = -1;
inline constexpr int64_t EOS_STATS_TIME_UNDEFINED = -1;
inline constexpr int32_t EOS_LC_ALL_CATEGORIES = 0x7fffffff;
inline constexpr int32_t EOS_LOG_Off = 0;
inline constexpr int32_t EOS_LOG_Fatal = 100;
inline constexpr int32_t EOS_LOG_Error = 200;
inline constexpr int32_t EOS_LOG_Warning = 300;
inline constexpr int32_t EOS_LOG_Info = 400;

struct EOS_InitializeOptions {
    int32_t ApiVersion;
    void* AllocateMemoryFunction;
    void* ReallocateMemoryFunction;
    void* ReleaseMemoryFunction;
    const char* ProductName;
    const char* ProductVersion;
};

struct EOS_LogMessage {
    const char* Category;
    const char* Message;
    int32_t Level;
};
using EOS_LogMessageFunc = void (*)(const EOS_LogMessage* message);

struct EOS_Platform_ClientCredentials {
    const char* ClientId;
    const char* ClientSecret;
};
struct EOS_Platform_Options {
    int32_t ApiVersion;
    void* Reserved;
    const char* ProductId;
    const char* SandboxId;
    EOS_Platform_ClientCredentials ClientCredentials;
    EOS_Bool bIsServer;
    const char* EncryptionKey;
    const char* OverrideCountryCode;
    const char* OverrideLocaleCode;
    const char* DeploymentId;
    uint64_t Flags;
    const char* CacheDirectory;
    uint32_t TickBudgetInMilliseconds;
};

// Auth
struct EOS_Auth_Credentials {
    int32_t ApiVersion;
    const char* Id;
    const char* Token;
    int32_t Type;
};
struct EOS_Auth_LoginOptions {
    int32_t ApiVersion;
    const EOS_Auth_Credentials* Credentials;
    uint64_t ScopeFlags;
};
struct EOS_Auth_LoginCallbackInfo {
    EOS_EResult ResultCode;
    void* ClientData;
    EOS_EpicAccountId LocalUserId;
};
using EOS_Auth_OnLoginCallback = void (*)(const EOS_Auth_LoginCallbackInfo* data);
struct EOS_Auth_LogoutOptions {
    int32_t ApiVersion;
    EOS_EpicAccountId LocalUserId;
};
struct EOS_Auth_LogoutCallbackInfo {
    EOS_EResult ResultCode;
    void* ClientData;
    EOS_EpicAccountId LocalUserId;
};
using EOS_Auth_OnLogoutCallback = void (*)(const EOS_Auth_LogoutCallbackInfo* data);
struct EOS_Auth_CopyUserAuthTokenOptions {
    int32_t ApiVersion;
};
struct EOS_Auth_Token {
    int32_t ApiVersion;
    const char* AccessToken;
};

// Connect
struct EOS_Connect_Credentials {
    int32_t ApiVersion;
    const char* Token;
    int32_t Type;
};
struct EOS_Connect_LoginOptions {
    int32_t ApiVersion;
    const EOS_Connect_Credentials* Credentials;
    const void* UserLoginInfo;
};
struct EOS_Connect_LoginCallbackInfo {
    EOS_EResult ResultCode;
    void* ClientData;
    EOS_ProductUserId LocalUserId;
    EOS_ContinuanceToken ContinuanceToken;
};
using EOS_Connect_OnLoginCallback = void (*)(const EOS_Connect_LoginCallbackInfo* data);
struct EOS_Connect_CreateUserOptions {
    int32_t ApiVersion;
    EOS_ContinuanceToken ContinuanceToken;
};
struct EOS_Connect_CreateUserCallbackInfo {
    EOS_EResult ResultCode;
    void* ClientData;
    EOS_ProductUserId LocalUserId;
};
using EOS_Connect_OnCreateUserCallback = void (*)(const EOS_Connect_CreateUserCallbackInfo* data);

// Ecom
struct EOS_Ecom_QueryOffersOptions {
    int32_t ApiVersion;
    EOS_EpicAccountId LocalUserId;
    const char* OverrideCatalogNamespace;
};
struct EOS_Ecom_QueryOffersCallbackInfo {
    EOS_EResult ResultCode;
    void* ClientData;
    EOS_EpicAccountId LocalUserId;
};
using EOS_Ecom_OnQueryOffersCallback = void (*)(const EOS_Ecom_QueryOffersCallbackInfo* data);
struct EOS_Ecom_GetOfferCountOptions {
    int32_t ApiVersion;
    EOS_EpicAccountId LocalUserId;
};
struct EOS_Ecom_CopyOfferByIndexOptions {
    int32_t ApiVersion;
    EOS_EpicAccountId LocalUserId;
    uint32_t OfferIndex;
};
struct EOS_Ecom_CatalogOffer {
    int32_t ApiVersion;
    const char* Id;
    const char* TitleText;
    const char* CurrencyCode;
    uint32_t DiscountPercentage;
    int64_t ExpirationTimestamp;
    int32_t PurchaseLimit;
    EOS_Bool bAvailableForPurchase;
    uint64_t OriginalPrice64;
    uint64_t CurrentPrice64;
};
struct EOS_Ecom_GetOfferItemCountOptions {
    int32_t ApiVersion;
    EOS_EpicAccountId LocalUserId;
    const char* OfferId;
};
struct EOS_Ecom_CopyOfferItemByIndexOptions {
    int32_t ApiVersion;
    EOS_EpicAccountId LocalUserId;
    const char* OfferId;
    uint32_t ItemIndex;
};
struct EOS_Ecom_CatalogItem {
    int32_t ApiVersion;
    const char* Id;
    const char* TitleText;
};
struct EOS_Ecom_CheckoutEntry {
    int32_t ApiVersion;
    const char* OfferId;
};
struct EOS_Ecom_CheckoutOptions {
    int32_t ApiVersion;
    EOS_EpicAccountId LocalUserId;
    const char* OverrideCatalogNamespace;
    uint32_t EntryCount;
    const EOS_Ecom_CheckoutEntry* Entries;
};
struct EOS_Ecom_CheckoutCallbackInfo {
    EOS_EResult ResultCode;
    void* ClientData;
    EOS_EpicAccountId LocalUserId;
    const char* TransactionId;
};
using EOS_Ecom_OnCheckoutCallback = void (*)(const EOS_Ecom_CheckoutCallbackInfo* data);

// Achievements
struct EOS_Achievements_QueryDefinitionsOptions {
    int32_t ApiVersion;
    EOS_ProductUserId LocalUserId;
};
struct EOS_Achievements_OnQueryDefinitionsCompleteCallbackInfo {
    EOS_EResult ResultCode;
    void* ClientData;
};
using EOS_Achievements_OnQueryDefinitionsCompleteCallback =
    void (*)(const EOS_Achievements_OnQueryDefinitionsCompleteCallbackInfo* data);
struct EOS_Achievements_QueryPlayerAchievementsOptions {
    int32_t ApiVersion;
    EOS_ProductUserId TargetUserId;
    EOS_ProductUserId LocalUserId;
};
struct EOS_Achievements_OnQueryPlayerAchievementsCompleteCallbackInfo {
    EOS_EResult ResultCode;
    void* ClientData;
};
using EOS_Achievements_OnQueryPlayerAchievementsCompleteCallback =
    void (*)(const EOS_Achievements_OnQueryPlayerAchievementsCompleteCallbackInfo* data);
struct EOS_Achievements_UnlockAchievementsOptions {
    int32_t ApiVersion;
    EOS_ProductUserId UserId;
    const char* const* AchievementIds;
    uint32_t AchievementsCount;
};
struct EOS_Achievements_OnUnlockAchievementsCompleteCallbackInfo {
    EOS_EResult ResultCode;
    void* ClientData;
};
using EOS_Achievements_OnUnlockAchievementsCompleteCallback =
    void (*)(const EOS_Achievements_OnUnlockAchievementsCompleteCallbackInfo* data);
struct EOS_Achievements_CopyPlayerAchievementByAchievementIdOptions {
    int32_t ApiVersion;
    EOS_ProductUserId TargetUserId;
    const char* AchievementId;
    EOS_ProductUserId LocalUserId;
};
struct EOS_Achievements_PlayerAchievement {
    int32_t ApiVersion;
    const char* AchievementId;
    double Progress;
    int64_t UnlockTime;
};

// Stats
struct EOS_Stats_QueryStatsOptions {
    int32_t ApiVersion;
    EOS_ProductUserId LocalUserId;
    int64_t StartTime;
    int64_t EndTime;
    const char* const* StatNames;
    uint32_t StatNamesCount;
    EOS_ProductUserId TargetUserId;
};
struct EOS_Stats_OnQueryStatsCompleteCallbackInfo {
    EOS_EResult ResultCode;
    void* ClientData;
};
using EOS_Stats_OnQueryStatsCompleteCallback = void (*)(const EOS_Stats_OnQueryStatsCompleteCallbackInfo* data);
struct EOS_Stats_IngestData {
    int32_t ApiVersion;
    const char* StatName;
    int32_t IngestAmount;
};
struct EOS_Stats_IngestStatOptions {
    int32_t ApiVersion;
    EOS_ProductUserId LocalUserId;
    const EOS_Stats_IngestData* Stats;
    uint32_t StatsCount;
    EOS_ProductUserId TargetUserId;
};
struct EOS_Stats_IngestStatCompleteCallbackInfo {
    EOS_EResult ResultCode;
    void* ClientData;
};
using EOS_Stats_OnIngestStatCompleteCallback = void (*)(const EOS_Stats_IngestStatCompleteCallbackInfo* data);
struct EOS_Stats_CopyStatByNameOptions {
    int32_t ApiVersion;
    EOS_ProductUserId TargetUserId;
    const char* Name;
};
struct EOS_Stats_Stat {
    int32_t ApiVersion;
    const char* Name;
    int32_t Value;
};

EOS_EResult EOS_Initialize(const EOS_InitializeOptions* options);
EOS_EResult EOS_Shutdown();
EOS_EResult EOS_Logging_SetCallback(EOS_LogMessageFunc callback);
EOS_EResult EOS_Logging_SetLogLevel(int32_t category, int32_t level);
const char* EOS_EResult_ToString(EOS_EResult result);
EOS_HPlatform EOS_Platform_Create(const EOS_Platform_Options* options);
void EOS_Platform_Release(EOS_HPlatform platform);
void EOS_Platform_Tick(EOS_HPlatform platform);
EOS_HAuth EOS_Platform_GetAuthInterface(EOS_HPlatform platform);
EOS_HConnect EOS_Platform_GetConnectInterface(EOS_HPlatform platform);
EOS_HEcom EOS_Platform_GetEcomInterface(EOS_HPlatform platform);
EOS_HStats EOS_Platform_GetStatsInterface(EOS_HPlatform platform);
EOS_HAchievements EOS_Platform_GetAchievementsInterface(EOS_HPlatform platform);

void EOS_Auth_Login(EOS_HAuth auth, const EOS_Auth_LoginOptions* options, void* clientData,
                    EOS_Auth_OnLoginCallback completion);
void EOS_Auth_Logout(EOS_HAuth auth, const EOS_Auth_LogoutOptions* options, void* clientData,
                     EOS_Auth_OnLogoutCallback completion);
int32_t EOS_Auth_GetLoginStatus(EOS_HAuth auth, EOS_EpicAccountId user);
EOS_EResult EOS_Auth_CopyUserAuthToken(EOS_HAuth auth, const EOS_Auth_CopyUserAuthTokenOptions* options,
                                       EOS_EpicAccountId user, EOS_Auth_Token** token);
void EOS_Auth_Token_Release(EOS_Auth_Token* token);
EOS_EResult EOS_EpicAccountId_ToString(EOS_EpicAccountId id, char* buffer, int32_t* length);

void EOS_Connect_Login(EOS_HConnect connect, const EOS_Connect_LoginOptions* options, void* clientData,
                       EOS_Connect_OnLoginCallback completion);
void EOS_Connect_CreateUser(EOS_HConnect connect, const EOS_Connect_CreateUserOptions* options, void* clientData,
                            EOS_Connect_OnCreateUserCallback completion);
EOS_EResult EOS_ProductUserId_ToString(EOS_ProductUserId id, char* buffer, int32_t* length);
EOS_Bool EOS_ProductUserId_IsValid(EOS_ProductUserId id);

void EOS_Ecom_QueryOffers(EOS_HEcom ecom, const EOS_Ecom_QueryOffersOptions* options, void* clientData,
                          EOS_Ecom_OnQueryOffersCallback completion);
uint32_t EOS_Ecom_GetOfferCount(EOS_HEcom ecom, const EOS_Ecom_GetOfferCountOptions* options);
EOS_EResult EOS_Ecom_CopyOfferByIndex(EOS_HEcom ecom, const EOS_Ecom_CopyOfferByIndexOptions* options,
                                      EOS_Ecom_CatalogOffer** offer);
void EOS_Ecom_CatalogOffer_Release(EOS_Ecom_CatalogOffer* offer);
uint32_t EOS_Ecom_GetOfferItemCount(EOS_HEcom ecom, const EOS_Ecom_GetOfferItemCountOptions* options);
EOS_EResult EOS_Ecom_CopyOfferItemByIndex(EOS_HEcom ecom, const EOS_Ecom_CopyOfferItemByIndexOptions* options,
                                          EOS_Ecom_CatalogItem** item);
void EOS_Ecom_CatalogItem_Release(EOS_Ecom_CatalogItem* item);
void EOS_Ecom_Checkout(EOS_HEcom ecom, const EOS_Ecom_CheckoutOptions* options, void* clientData,
                       EOS_Ecom_OnCheckoutCallback completion);

void EOS_Achievements_QueryDefinitions(EOS_HAchievements achievements,
                                       const EOS_Achievements_QueryDefinitionsOptions* options, void* clientData,
                                       EOS_Achievements_OnQueryDefinitionsCompleteCallback completion);
void EOS_Achievements_QueryPlayerAchievements(EOS_HAchievements achievements,
                                              const EOS_Achievements_QueryPlayerAchievementsOptions* options,
                                              void* clientData,
                                              EOS_Achievements_OnQueryPlayerAchievementsCompleteCallback completion);
void EOS_Achievements_UnlockAchievements(EOS_HAchievements achievements,
                                         const EOS_Achievements_UnlockAchievementsOptions* options, void* clientData,
                                         EOS_Achievements_OnUnlockAchievementsCompleteCallback completion);
EOS_EResult EOS_Achievements_CopyPlayerAchievementByAchievementId(
    EOS_HAchievements achievements, const EOS_Achievements_CopyPlayerAchievementByAchievementIdOptions* options,
    EOS_Achievements_PlayerAchievement** achievement);
void EOS_Achievements_PlayerAchievement_Release(EOS_Achievements_PlayerAchievement* achievement);

void EOS_Stats_QueryStats(EOS_HStats stats, const EOS_Stats_QueryStatsOptions* options, void* clientData,
                          EOS_Stats_OnQueryStatsCompleteCallback completion);
void EOS_Stats_IngestStat(EOS_HStats stats, const EOS_Stats_IngestStatOptions* options, void* clientData,
                          EOS_Stats_OnIngestStatCompleteCallback completion);
EOS_EResult EOS_Stats_CopyStatByName(EOS_HStats stats, const EOS_Stats_CopyStatByNameOptions* options,
                                     EOS_Stats_Stat** stat);
void EOS_Stats_Stat_Release(EOS_Stats_Stat* stat);

namespace eos {

// What answers the SDK: one object for every call. The default answers as a
// machine without the SDK. The records a kit hands out stay its own until
// their release call.
class Kit {
public:
    virtual ~Kit() = default;
    virtual EOS_EResult initialize(const EOS_InitializeOptions*) { return EOS_NotConfigured; }
    virtual EOS_EResult shutdown() { return EOS_NotConfigured; }
    virtual EOS_EResult setLogCallback(EOS_LogMessageFunc) { return EOS_NotConfigured; }
    virtual EOS_EResult setLogLevel(int32_t, int32_t) { return EOS_NotConfigured; }
    virtual EOS_HPlatform createPlatform(const EOS_Platform_Options*) { return nullptr; }
    virtual void releasePlatform(EOS_HPlatform) {}
    // Runs the completions that are due.
    virtual void tick(EOS_HPlatform) {}
    // The interfaces of a platform, all one handle for a fake.
    virtual void* interfaceOf(EOS_HPlatform, const char* /*name*/) { return nullptr; }

    virtual void login(const EOS_Auth_LoginOptions*, void*, EOS_Auth_OnLoginCallback) {}
    virtual void logout(const EOS_Auth_LogoutOptions*, void*, EOS_Auth_OnLogoutCallback) {}
    virtual int32_t loginStatus(EOS_EpicAccountId) { return 0; }
    virtual EOS_EResult copyUserAuthToken(EOS_EpicAccountId, EOS_Auth_Token**) { return EOS_InvalidUser; }
    virtual void releaseToken(EOS_Auth_Token*) {}
    virtual EOS_EResult accountIdToString(EOS_EpicAccountId, char*, int32_t*) { return EOS_InvalidParameters; }

    virtual void connectLogin(const EOS_Connect_LoginOptions*, void*, EOS_Connect_OnLoginCallback) {}
    virtual void createUser(const EOS_Connect_CreateUserOptions*, void*, EOS_Connect_OnCreateUserCallback) {}
    virtual EOS_EResult productUserIdToString(EOS_ProductUserId, char*, int32_t*) { return EOS_InvalidParameters; }
    virtual EOS_Bool productUserIdIsValid(EOS_ProductUserId) { return 0; }

    virtual void queryOffers(const EOS_Ecom_QueryOffersOptions*, void*, EOS_Ecom_OnQueryOffersCallback) {}
    virtual uint32_t offerCount(EOS_EpicAccountId) { return 0; }
    virtual EOS_EResult copyOffer(EOS_EpicAccountId, uint32_t, EOS_Ecom_CatalogOffer**) { return EOS_NotFound; }
    virtual void releaseOffer(EOS_Ecom_CatalogOffer*) {}
    virtual uint32_t offerItemCount(EOS_EpicAccountId, const char*) { return 0; }
    virtual EOS_EResult copyOfferItem(EOS_EpicAccountId, const char*, uint32_t, EOS_Ecom_CatalogItem**)
    {
        return EOS_NotFound;
    }
    virtual void releaseOfferItem(EOS_Ecom_CatalogItem*) {}
    virtual void checkout(const EOS_Ecom_CheckoutOptions*, void*, EOS_Ecom_OnCheckoutCallback) {}

    virtual void queryDefinitions(const EOS_Achievements_QueryDefinitionsOptions*, void*,
                                  EOS_Achievements_OnQueryDefinitionsCompleteCallback)
    {
    }
    virtual void queryPlayerAchievements(const EOS_Achievements_QueryPlayerAchievementsOptions*, void*,
                                         EOS_Achievements_OnQueryPlayerAchievementsCompleteCallback)
    {
    }
    virtual void unlockAchievements(const EOS_Achievements_UnlockAchievementsOptions*, void*,
                                    EOS_Achievements_OnUnlockAchievementsCompleteCallback)
    {
    }
    virtual EOS_EResult copyPlayerAchievement(const EOS_Achievements_CopyPlayerAchievementByAchievementIdOptions*,
                                              EOS_Achievements_PlayerAchievement**)
    {
        return EOS_NotFound;
    }
    virtual void releasePlayerAchievement(EOS_Achievements_PlayerAchievement*) {}

    virtual void queryStats(const EOS_Stats_QueryStatsOptions*, void*, EOS_Stats_OnQueryStatsCompleteCallback) {}
    virtual void ingestStat(const EOS_Stats_IngestStatOptions*, void*, EOS_Stats_OnIngestStatCompleteCallback) {}
    virtual EOS_EResult copyStat(const EOS_Stats_CopyStatByNameOptions*, EOS_Stats_Stat**) { return EOS_NotFound; }
    virtual void releaseStat(EOS_Stats_Stat*) {}
};

// Installs a kit (null restores the default); returns the one it replaces.
Kit* installKit(Kit* kit);

} // namespace eos
