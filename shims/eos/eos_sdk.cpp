#include "eos/eos_sdk.h"

namespace eos {
namespace {

Kit g_default;
Kit* g_kit = &g_default;

} // namespace

Kit* installKit(Kit* kit)
{
    Kit* previous = g_kit == &g_default ? nullptr : g_kit;
    g_kit = kit ? kit : &g_default;
    return previous;
}

} // namespace eos

using eos::g_kit;

const char* EOS_EResult_ToString(EOS_EResult result)
{
    switch (result) {
    case EOS_Success:
        return "EOS_Success";
    case EOS_NoConnection:
        return "EOS_NoConnection";
    case EOS_InvalidCredentials:
        return "EOS_InvalidCredentials";
    case EOS_InvalidUser:
        return "EOS_InvalidUser";
    case EOS_InvalidParameters:
        return "EOS_InvalidParameters";
    case EOS_NotConfigured:
        return "EOS_NotConfigured";
    case EOS_Canceled:
        return "EOS_Canceled";
    case EOS_NotFound:
        return "EOS_NotFound";
    case EOS_InvalidProductUserID:
        return "EOS_InvalidProductUserID";
    case EOS_UnexpectedError:
        return "EOS_UnexpectedError";
    default:
        return "EOS_UnknownResult";
    }
}

EOS_EResult EOS_Initialize(const EOS_InitializeOptions* options)
{
    return g_kit->initialize(options);
}
EOS_EResult EOS_Shutdown()
{
    return g_kit->shutdown();
}
EOS_EResult EOS_Logging_SetCallback(EOS_LogMessageFunc callback)
{
    return g_kit->setLogCallback(callback);
}
EOS_EResult EOS_Logging_SetLogLevel(int32_t category, int32_t level)
{
    return g_kit->setLogLevel(category, level);
}
EOS_HPlatform EOS_Platform_Create(const EOS_Platform_Options* options)
{
    return g_kit->createPlatform(options);
}
void EOS_Platform_Release(EOS_HPlatform platform)
{
    g_kit->releasePlatform(platform);
}
void EOS_Platform_Tick(EOS_HPlatform platform)
{
    g_kit->tick(platform);
}
EOS_HAuth EOS_Platform_GetAuthInterface(EOS_HPlatform platform)
{
    return static_cast<EOS_HAuth>(g_kit->interfaceOf(platform, "Auth"));
}
EOS_HConnect EOS_Platform_GetConnectInterface(EOS_HPlatform platform)
{
    return static_cast<EOS_HConnect>(g_kit->interfaceOf(platform, "Connect"));
}
EOS_HEcom EOS_Platform_GetEcomInterface(EOS_HPlatform platform)
{
    return static_cast<EOS_HEcom>(g_kit->interfaceOf(platform, "Ecom"));
}
EOS_HStats EOS_Platform_GetStatsInterface(EOS_HPlatform platform)
{
    return static_cast<EOS_HStats>(g_kit->interfaceOf(platform, "Stats"));
}
EOS_HAchievements EOS_Platform_GetAchievementsInterface(EOS_HPlatform platform)
{
    return static_cast<EOS_HAchievements>(g_kit->interfaceOf(platform, "Achievements"));
}

void EOS_Auth_Login(EOS_HAuth, const EOS_Auth_LoginOptions* options, void* clientData,
                    EOS_Auth_OnLoginCallback completion)
{
    g_kit->login(options, clientData, completion);
}
void EOS_Auth_Logout(EOS_HAuth, const EOS_Auth_LogoutOptions* options, void* clientData,
                     EOS_Auth_OnLogoutCallback completion)
{
    g_kit->logout(options, clientData, completion);
}
int32_t EOS_Auth_GetLoginStatus(EOS_HAuth, EOS_EpicAccountId user)
{
    return g_kit->loginStatus(user);
}
EOS_EResult EOS_Auth_CopyUserAuthToken(EOS_HAuth, const EOS_Auth_CopyUserAuthTokenOptions*, EOS_EpicAccountId user,
                                       EOS_Auth_Token** token)
{
    return g_kit->copyUserAuthToken(user, token);
}
void EOS_Auth_Token_Release(EOS_Auth_Token* token)
{
    g_kit->releaseToken(token);
}
EOS_EResult EOS_EpicAccountId_ToString(EOS_EpicAccountId id, char* buffer, int32_t* length)
{
    return g_kit->accountIdToString(id, buffer, length);
}

void EOS_Connect_Login(EOS_HConnect, const EOS_Connect_LoginOptions* options, void* clientData,
                       EOS_Connect_OnLoginCallback completion)
{
    g_kit->connectLogin(options, clientData, completion);
}
void EOS_Connect_CreateUser(EOS_HConnect, const EOS_Connect_CreateUserOptions* options, void* clientData,
                            EOS_Connect_OnCreateUserCallback completion)
{
    g_kit->createUser(options, clientData, completion);
}
EOS_EResult EOS_ProductUserId_ToString(EOS_ProductUserId id, char* buffer, int32_t* length)
{
    return g_kit->productUserIdToString(id, buffer, length);
}
EOS_Bool EOS_ProductUserId_IsValid(EOS_ProductUserId id)
{
    return g_kit->productUserIdIsValid(id);
}

void EOS_Ecom_QueryOffers(EOS_HEcom, const EOS_Ecom_QueryOffersOptions* options, void* clientData,
                          EOS_Ecom_OnQueryOffersCallback completion)
{
    g_kit->queryOffers(options, clientData, completion);
}
uint32_t EOS_Ecom_GetOfferCount(EOS_HEcom, const EOS_Ecom_GetOfferCountOptions* options)
{
    return g_kit->offerCount(options->LocalUserId);
}
EOS_EResult EOS_Ecom_CopyOfferByIndex(EOS_HEcom, const EOS_Ecom_CopyOfferByIndexOptions* options,
                                      EOS_Ecom_CatalogOffer** offer)
{
    return g_kit->copyOffer(options->LocalUserId, options->OfferIndex, offer);
}
void EOS_Ecom_CatalogOffer_Release(EOS_Ecom_CatalogOffer* offer)
{
    g_kit->releaseOffer(offer);
}
uint32_t EOS_Ecom_GetOfferItemCount(EOS_HEcom, const EOS_Ecom_GetOfferItemCountOptions* options)
{
    return g_kit->offerItemCount(options->LocalUserId, options->OfferId);
}
EOS_EResult EOS_Ecom_CopyOfferItemByIndex(EOS_HEcom, const EOS_Ecom_CopyOfferItemByIndexOptions* options,
                                          EOS_Ecom_CatalogItem** item)
{
    return g_kit->copyOfferItem(options->LocalUserId, options->OfferId, options->ItemIndex, item);
}
void EOS_Ecom_CatalogItem_Release(EOS_Ecom_CatalogItem* item)
{
    g_kit->releaseOfferItem(item);
}
void EOS_Ecom_Checkout(EOS_HEcom, const EOS_Ecom_CheckoutOptions* options, void* clientData,
                       EOS_Ecom_OnCheckoutCallback completion)
{
    g_kit->checkout(options, clientData, completion);
}

void EOS_Achievements_QueryDefinitions(EOS_HAchievements, const EOS_Achievements_QueryDefinitionsOptions* options,
                                       void* clientData, EOS_Achievements_OnQueryDefinitionsCompleteCallback completion)
{
    g_kit->queryDefinitions(options, clientData, completion);
}
void EOS_Achievements_QueryPlayerAchievements(EOS_HAchievements,
                                              const EOS_Achievements_QueryPlayerAchievementsOptions* options,
                                              void* clientData,
                                              EOS_Achievements_OnQueryPlayerAchievementsCompleteCallback completion)
{
    g_kit->queryPlayerAchievements(options, clientData, completion);
}
void EOS_Achievements_UnlockAchievements(EOS_HAchievements, const EOS_Achievements_UnlockAchievementsOptions* options,
                                         void* clientData,
                                         EOS_Achievements_OnUnlockAchievementsCompleteCallback completion)
{
    g_kit->unlockAchievements(options, clientData, completion);
}
EOS_EResult EOS_Achievements_CopyPlayerAchievementByAchievementId(
    EOS_HAchievements, const EOS_Achievements_CopyPlayerAchievementByAchievementIdOptions* options,
    EOS_Achievements_PlayerAchievement** achievement)
{
    return g_kit->copyPlayerAchievement(options, achievement);
}
void EOS_Achievements_PlayerAchievement_Release(EOS_Achievements_PlayerAchievement* achievement)
{
    g_kit->releasePlayerAchievement(achievement);
}

void EOS_Stats_QueryStats(EOS_HStats, const EOS_Stats_QueryStatsOptions* options, void* clientData,
                          EOS_Stats_OnQueryStatsCompleteCallback completion)
{
    g_kit->queryStats(options, clientData, completion);
}
void EOS_Stats_IngestStat(EOS_HStats, const EOS_Stats_IngestStatOptions* options, void* clientData,
                          EOS_Stats_OnIngestStatCompleteCallback completion)
{
    g_kit->ingestStat(options, clientData, completion);
}
EOS_EResult EOS_Stats_CopyStatByName(EOS_HStats, const EOS_Stats_CopyStatByNameOptions* options, EOS_Stats_Stat** stat)
{
    return g_kit->copyStat(options, stat);
}
void EOS_Stats_Stat_Release(EOS_Stats_Stat* stat)
{
    g_kit->releaseStat(stat);
}
