#include "platform/zueos/zu_epic_store.h"

#include <fmt/format.h>
#include <cstdlib>
#include <cstring>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "eos/eos_sdk.h"

namespace zueos {

enum class LoginFlow { None, RefreshToken };

struct EOSContext {
    EOS_HPlatform platform = nullptr;
    EOS_HAuth auth = nullptr;
    EOS_HConnect connect = nullptr;
    EOS_HEcom ecom = nullptr;
    EOS_HStats stats = nullptr;
    EOS_HAchievements achievements = nullptr;
    LoginFlow loginFlow = LoginFlow::None;
    EOS_EpicAccountId epicAccountId = nullptr;
    EOS_ProductUserId productUserId = nullptr;
    std::string epicAccountIdText;
    std::string productUserIdText;
    std::string userName;
    std::string refreshToken;
    std::string locale;
    ZUEpicStore::ICallbackHandler* handler = nullptr;
};

namespace {

constexpr const char* kCategory = "EpicStore";
// The SDK's id texts: 32 characters and the terminator.
constexpr int32_t kIdBufferSize = 33;

#define EPIC_LOG(level, ...) OV_LOG(Logging::Level::level, kCategory, __VA_ARGS__)

// The context of the running store, for the completions that carry no client
// data (achievement and statistics queries).
EOSContext* g_live = nullptr;

const char* resultName(EOS_EResult result)
{
    return EOS_EResult_ToString(result);
}

// A launcher variable that fits its buffer (terminator included), else none.
std::optional<std::string> launcherVariable(const char* name, size_t bufferSize)
{
    const char* value = std::getenv(name);
    if (!value || !*value || std::strlen(value) + 1 > bufferSize) {
        return std::nullopt;
    }
    return std::string(value);
}

void epicStoreLoggingCallback(const EOS_LogMessage* message)
{
    Logging::Level level;
    switch (message->Level) {
    case EOS_LOG_Off:
        return;
    case EOS_LOG_Fatal:
        level = Logging::Level::Critical;
        break;
    case EOS_LOG_Error:
        level = Logging::Level::Error;
        break;
    case EOS_LOG_Warning:
        level = Logging::Level::Warning;
        break;
    case EOS_LOG_Info:
        level = Logging::Level::Info;
        break;
    default:
        level = Logging::Level::Trace;
        break;
    }
    OV_LOGF(level, kCategory, "%s\n", message->Message ? message->Message : "");
}

void queryPlayerAchievements(EOSContext& context);

void onQueryDefinitionsComplete(const EOS_Achievements_OnQueryDefinitionsCompleteCallbackInfo* data)
{
    if (data->ResultCode == EOS_Success) {
        EPIC_LOG(Notice, "Achievements definitions quering completed successfully\n");
    } else {
        EPIC_LOG(Error, "Achievements definitions quering failed with error '{}'\n", resultName(data->ResultCode));
    }
}

void onQueryPlayerAchievementsComplete(const EOS_Achievements_OnQueryPlayerAchievementsCompleteCallbackInfo* data)
{
    if (data->ResultCode == EOS_Success) {
        EPIC_LOG(Notice, "Player achievements quering completed successfully\n");
    } else {
        EPIC_LOG(Error, "Player achievements quering failed with error '{}'\n", resultName(data->ResultCode));
    }
}

void onQueryStatsComplete(const EOS_Stats_OnQueryStatsCompleteCallbackInfo* data)
{
    if (data->ResultCode == EOS_Success) {
        EPIC_LOG(Notice, "Stats quering completed successfully\n");
    } else {
        EPIC_LOG(Error, "Stats quering failed with error '{}'\n", resultName(data->ResultCode));
    }
}

void queryPlayerAchievements(EOSContext& context)
{
    const EOS_Achievements_QueryPlayerAchievementsOptions options{2, context.productUserId, context.productUserId};
    EOS_Achievements_QueryPlayerAchievements(context.achievements, &options, nullptr,
                                             &onQueryPlayerAchievementsComplete);
}

void clearProductUser(EOSContext& context)
{
    context.productUserId = nullptr;
    context.productUserIdText.clear();
}

void fetchProductUserAuth(EOSContext& context, EOS_ProductUserId user)
{
    context.productUserId = user;
    char text[kIdBufferSize] = {};
    int32_t length = kIdBufferSize;
    const EOS_EResult result = EOS_ProductUserId_ToString(user, text, &length);
    if (result != EOS_Success) {
        EPIC_LOG(Error, "Unable to retrive ProductUserId for current user with error '{}'\n", resultName(result));
        clearProductUser(context);
        return;
    }
    text[kIdBufferSize - 1] = '\0';
    context.productUserIdText = text;
    EPIC_LOG(Debug, "ProductUserId retrieved successfully. ID - '{}'\n", context.productUserIdText);

    const EOS_Achievements_QueryDefinitionsOptions definitions{3, user};
    EOS_Achievements_QueryDefinitions(context.achievements, &definitions, nullptr, &onQueryDefinitionsComplete);
    queryPlayerAchievements(context);
    const EOS_Stats_QueryStatsOptions stats{3, user, EOS_STATS_TIME_UNDEFINED, EOS_STATS_TIME_UNDEFINED, nullptr,
                                            0, user};
    EOS_Stats_QueryStats(context.stats, &stats, nullptr, &onQueryStatsComplete);
}

void onProductUserCreationComplete(const EOS_Connect_CreateUserCallbackInfo* data)
{
    auto& context = *static_cast<EOSContext*>(data->ClientData);
    if (data->ResultCode == EOS_Success) {
        fetchProductUserAuth(context, data->LocalUserId);
    } else {
        EPIC_LOG(Error, "Product user login failed with error '{}'\n", resultName(data->ResultCode));
        clearProductUser(context);
    }
}

void onConnectLoginComplete(const EOS_Connect_LoginCallbackInfo* data)
{
    auto& context = *static_cast<EOSContext*>(data->ClientData);
    if (data->ResultCode == EOS_Success) {
        fetchProductUserAuth(context, data->LocalUserId);
        return;
    }
    // No product user yet for this account: create one.
    const EOS_Connect_CreateUserOptions options{1, data->ContinuanceToken};
    EOS_Connect_CreateUser(context.connect, &options, &context, &onProductUserCreationComplete);
}

void onLoginComplete(const EOS_Auth_LoginCallbackInfo* data)
{
    auto& context = *static_cast<EOSContext*>(data->ClientData);
    if (data->ResultCode == EOS_Success) {
        context.epicAccountId = data->LocalUserId;
        char text[kIdBufferSize] = {};
        int32_t length = kIdBufferSize;
        const EOS_EResult result = EOS_EpicAccountId_ToString(data->LocalUserId, text, &length);
        if (result == EOS_Success) {
            text[kIdBufferSize - 1] = '\0';
            context.epicAccountIdText = text;
            if (context.handler) {
                context.handler->onLogin(0, context.epicAccountIdText);
            }
            return;
        }
        EPIC_LOG(Error, "Unable to retrive EpicAccountId for current user with error '{}'\n", resultName(result));
    } else {
        EPIC_LOG(Error, "Login failed with error '{}'\n", resultName(data->ResultCode));
    }
    context.epicAccountId = nullptr;
    context.epicAccountIdText.clear();
    if (context.handler) {
        context.handler->onLogin(1, "");
    }
}

void onLogoutComplete(const EOS_Auth_LogoutCallbackInfo* data)
{
    auto& context = *static_cast<EOSContext*>(data->ClientData);
    if (context.handler) {
        context.handler->onLogout(data->ResultCode == EOS_Success ? 0 : 1);
    }
    context.epicAccountId = nullptr;
    context.epicAccountIdText.clear();
}

// Builds the offers text from the SDK's offer cache; nullopt after a failure,
// which is logged.
std::optional<std::string> offersText(EOSContext& context, EOS_EpicAccountId user)
{
    const auto fail = [](const char* operation, EOS_EResult result) {
        EPIC_LOG(Error, "{} failed with error: '{}' \n", operation, resultName(result));
        return std::nullopt;
    };
    const EOS_Ecom_GetOfferCountOptions countOptions{1, user};
    const uint32_t count = EOS_Ecom_GetOfferCount(context.ecom, &countOptions);
    std::string text = "{ \"offers\": [";
    for (uint32_t index = 0; index < count; ++index) {
        const EOS_Ecom_CopyOfferByIndexOptions offerOptions{3, user, index};
        EOS_Ecom_CatalogOffer* offer = nullptr;
        if (const EOS_EResult result = EOS_Ecom_CopyOfferByIndex(context.ecom, &offerOptions, &offer);
            result != EOS_Success) {
            return fail("CopyOffer", result);
        }
        const std::string offerId = offer->Id ? offer->Id : "";
        std::string entry = fmt::format(
            "{{ \"offerId\": \"{}\",\"title\": \"{}\", \"currencyCode\": \"{}\",\"currentPrice\": \"{}\","
            "\"originalPrice\": \"{}\",\"discountPercentage\": \"{}\",\"expirationTimestamp\": \"{}\","
            "\"bAvailableForPurchase\": \"{}\",\"purchaseLimit\": \"{}\", \"items\":[",
            jsonEscape(offerId), jsonEscape(offer->TitleText ? offer->TitleText : ""),
            jsonEscape(offer->CurrencyCode ? offer->CurrencyCode : ""), offer->CurrentPrice64, offer->OriginalPrice64,
            offer->DiscountPercentage, offer->ExpirationTimestamp, offer->bAvailableForPurchase ? 1 : 0,
            offer->PurchaseLimit);
        const EOS_Ecom_GetOfferItemCountOptions itemCountOptions{1, user, offerId.c_str()};
        const uint32_t items = EOS_Ecom_GetOfferItemCount(context.ecom, &itemCountOptions);
        if (items == 0) {
            entry += "]";
        }
        for (uint32_t itemIndex = 0; itemIndex < items; ++itemIndex) {
            const EOS_Ecom_CopyOfferItemByIndexOptions itemOptions{1, user, offerId.c_str(), itemIndex};
            EOS_Ecom_CatalogItem* item = nullptr;
            if (const EOS_EResult result = EOS_Ecom_CopyOfferItemByIndex(context.ecom, &itemOptions, &item);
                result != EOS_Success) {
                EOS_Ecom_CatalogOffer_Release(offer);
                return fail("CopyOfferItem", result);
            }
            entry += fmt::format("{{ \"itemId\": \"{}\", \"title\": \"{}\"}} {}", jsonEscape(item->Id ? item->Id : ""),
                                 jsonEscape(item->TitleText ? item->TitleText : ""), itemIndex + 1 < items ? "," : "]");
            EOS_Ecom_CatalogItem_Release(item);
        }
        EOS_Ecom_CatalogOffer_Release(offer);
        entry += fmt::format("}} {}", index + 1 < count ? "," : "");
        text += entry;
    }
    text += " ] }";
    return text;
}

void onQueryOffers(const EOS_Ecom_QueryOffersCallbackInfo* data)
{
    auto& context = *static_cast<EOSContext*>(data->ClientData);
    std::optional<std::string> text;
    if (data->ResultCode != EOS_Success) {
        EPIC_LOG(Error, "{} failed with error: '{}' \n", "QueryOffers", resultName(data->ResultCode));
    } else {
        text = offersText(context, data->LocalUserId);
    }
    if (context.handler) {
        context.handler->onQueryOffers(text ? 0 : 1, text ? *text : "{}");
    }
}

void onCheckout(const EOS_Ecom_CheckoutCallbackInfo* data)
{
    const auto& context = *static_cast<EOSContext*>(data->ClientData);
    if (!context.handler) {
        return;
    }
    if (data->ResultCode == EOS_Success) {
        const std::string transaction = data->TransactionId ? data->TransactionId : "";
        EPIC_LOG(Notice, "Purchase successfull '{}' \n", transaction);
        context.handler->onCheckout(0, transaction);
    } else if (data->ResultCode == EOS_Canceled) {
        EPIC_LOG(Notice, "Purchase was canceled\n");
        context.handler->onCheckout(2, "");
    } else {
        EPIC_LOG(Error, "Purchase failed with error '{}'\n", resultName(data->ResultCode));
        context.handler->onCheckout(1, "");
    }
}

void onUnlockAchievementsComplete(const EOS_Achievements_OnUnlockAchievementsCompleteCallbackInfo* data)
{
    if (data->ResultCode != EOS_Success) {
        EPIC_LOG(Error, "Achievement unlocking failed with error '{}'\n", resultName(data->ResultCode));
        return;
    }
    EPIC_LOG(Notice, "Achievement unlocking completed successfully\n");
    if (g_live) {
        queryPlayerAchievements(*g_live);
    }
}

void onIngestStatComplete(const EOS_Stats_IngestStatCompleteCallbackInfo* data)
{
    if (data->ResultCode != EOS_Success) {
        EPIC_LOG(Error, "Stat ingesting failed with error '{}'\n", resultName(data->ResultCode));
        return;
    }
    EPIC_LOG(Notice, "Stat ingesting completed successfully\n");
    if (g_live) {
        queryPlayerAchievements(*g_live);
    }
}

} // namespace

const char* clientCredentialsId()
{
    return OV_EPIC_CLIENT_ID;
}

std::string jsonEscape(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '"':
            escaped += "\\\"";
            break;
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                escaped += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

ZUEpicStore::ZUEpicStore() : context_(std::make_unique<EOSContext>()) {}

ZUEpicStore::~ZUEpicStore()
{
    if (g_live == context_.get()) {
        g_live = nullptr;
    }
    context_.reset();
    handler_.reset();
}

void ZUEpicStore::preInit(const platform::PlatformLogSinks&)
{
    const EOS_InitializeOptions initialize{4, nullptr, nullptr, nullptr, OV_EPIC_PRODUCT_NAME, "0.0.1"};
    if (const EOS_EResult result = EOS_Initialize(&initialize); result != EOS_Success) {
        CRITICAL_MSG("EpicStore SDK initialization failed with error: '%s'\n", resultName(result));
    }
    sdkInitialised_ = true;
    if (const EOS_EResult result = EOS_Logging_SetCallback(&epicStoreLoggingCallback); result != EOS_Success) {
        EPIC_LOG(Error, "Unable to setup EpicStore callback with error '{}'\n", resultName(result));
    } else {
        EOS_Logging_SetLogLevel(EOS_LC_ALL_CATEGORIES, EOS_LOG_Warning);
    }
    EPIC_LOG(Info, "EpicStore SDK initialized\n");

    EOS_Platform_Options options{};
    options.ApiVersion = 12;
    options.ProductId = OV_EPIC_PRODUCT_ID;
    options.SandboxId = OV_EPIC_SANDBOX_ID;
    options.ClientCredentials = {OV_EPIC_CLIENT_ID, OV_EPIC_CLIENT_SECRET};
    options.DeploymentId = OV_EPIC_DEPLOYMENT_ID;
    context_->platform = EOS_Platform_Create(&options);
    if (!context_->platform) {
        CRITICAL_MSG("Epic Store platform creation failed\n");
    }
    g_live = context_.get();

    const auto userName = launcherVariable("EGS_USER_NAME", 256);
    const auto refreshToken = launcherVariable("EGS_REFRESH_TOKEN", 4096);
    const auto locale = launcherVariable("EGS_LOCALE", 32);
    if (userName && refreshToken && locale) {
        context_->loginFlow = LoginFlow::RefreshToken;
        context_->userName = *userName;
        context_->refreshToken = *refreshToken;
        context_->locale = *locale;
        // The token is for this process only: children do not inherit it.
        for (const char* name : {"EGS_USER_NAME", "EGS_REFRESH_TOKEN", "EGS_LOCALE"}) {
            ::setenv(name, "", 1);
        }
        EPIC_LOG(Info, "RefreshToken login flow selected\n");
    } else {
        context_->loginFlow = LoginFlow::None;
        EPIC_LOG(Error, "No login flow selected\n");
    }
}

bool ZUEpicStore::init(const platform::PlatformServices&)
{
    if (!context_) {
        return false;
    }
    EOS_HPlatform platform = context_->platform;
    context_->auth = EOS_Platform_GetAuthInterface(platform);
    context_->connect = EOS_Platform_GetConnectInterface(platform);
    context_->ecom = EOS_Platform_GetEcomInterface(platform);
    context_->stats = EOS_Platform_GetStatsInterface(platform);
    context_->achievements = EOS_Platform_GetAchievementsInterface(platform);
    EPIC_LOG(Info, "Epic Store platform successfully created\n");
    return true;
}

void ZUEpicStore::update(double)
{
    if (sdkInitialised_ && context_ && context_->platform) {
        EOS_Platform_Tick(context_->platform);
    }
}

void ZUEpicStore::fini()
{
    if (sdkInitialised_) {
        if (context_ && context_->platform) {
            EOS_Platform_Release(context_->platform);
            context_->platform = nullptr;
        }
        if (const EOS_EResult result = EOS_Shutdown(); result != EOS_Success) {
            EPIC_LOG(Error, "EpicStore SDK shutdown failed with error '{}'\n", resultName(result));
        }
        sdkInitialised_ = false;
    }
    if (g_live == context_.get()) {
        g_live = nullptr;
    }
    context_.reset();
    handler_.reset();
}

platform::PlatformLanguage ZUEpicStore::getLanguage() const
{
    if (context_ && !context_->locale.empty()) {
        return {platform::PlatformLanguage::Locale, context_->locale};
    }
    return {};
}

void ZUEpicStore::setCallbackHandler(std::unique_ptr<ICallbackHandler> handler)
{
    if (!context_) {
        return;
    }
    handler_ = std::move(handler);
    context_->handler = handler_.get();
}

void ZUEpicStore::logIn()
{
    if (!context_) {
        return;
    }
    if (context_->loginFlow == LoginFlow::None) {
        CRITICAL_MSG("Unspecified login flow\n");
    }
    const EOS_Auth_Credentials credentials{3, nullptr, context_->refreshToken.c_str(), EOS_LCT_RefreshToken};
    const EOS_Auth_LoginOptions options{2, &credentials, EOS_AS_BasicProfile};
    EOS_Auth_Login(context_->auth, &options, context_.get(), &onLoginComplete);
}

void ZUEpicStore::logOut()
{
    if (!context_) {
        return;
    }
    const EOS_Auth_LogoutOptions options{1, context_->epicAccountId};
    EOS_Auth_Logout(context_->auth, &options, context_.get(), &onLogoutComplete);
}

void ZUEpicStore::queryOffers()
{
    if (!context_) {
        return;
    }
    const EOS_Ecom_QueryOffersOptions options{1, context_->epicAccountId, nullptr};
    EOS_Ecom_QueryOffers(context_->ecom, &options, context_.get(), &onQueryOffers);
}

void ZUEpicStore::checkout(const std::string& offerId)
{
    if (!context_) {
        return;
    }
    EPIC_LOG(Notice, "Checking Out '{}'...\n", offerId);
    const EOS_Ecom_CheckoutEntry entry{1, offerId.c_str()};
    const EOS_Ecom_CheckoutOptions options{1, context_->epicAccountId, nullptr, 1, &entry};
    EOS_Ecom_Checkout(context_->ecom, &options, context_.get(), &onCheckout);
}

ZUEpicStore::AuthToken ZUEpicStore::fetchAuthToken()
{
    AuthToken result;
    if (!context_) {
        return result;
    }
    const EOS_Auth_CopyUserAuthTokenOptions options{1};
    EOS_Auth_Token* token = nullptr;
    if (const EOS_EResult copied =
            EOS_Auth_CopyUserAuthToken(context_->auth, &options, context_->epicAccountId, &token);
        copied != EOS_Success || !token) {
        EPIC_LOG(Error, "AuthToken fetching failed with error '{}'\n", resultName(copied));
        return result;
    }
    result.token = token->AccessToken ? token->AccessToken : "";
    EOS_Auth_Token_Release(token);
    const EOS_Connect_Credentials credentials{1, result.token.c_str(), EOS_ECT_EPIC};
    const EOS_Connect_LoginOptions login{2, &credentials, nullptr};
    EOS_Connect_Login(context_->connect, &login, context_.get(), &onConnectLoginComplete);
    result.status = 0;
    return result;
}

bool ZUEpicStore::checkRequirements() const
{
    if (!sdkInitialised_ || !context_) {
        EPIC_LOG(Error, "EOS is not initialized\n");
        return false;
    }
    if (EOS_Auth_GetLoginStatus(context_->auth, context_->epicAccountId) != EOS_LS_LoggedIn) {
        EPIC_LOG(Error, "Epic Store user is not logged in\n");
        return false;
    }
    if (EOS_ProductUserId_IsValid(context_->productUserId) != 1) {
        EPIC_LOG(Error, "Epic store product user id is not valid\n");
        return false;
    }
    return true;
}

bool ZUEpicStore::unlockAchievement(const std::string& achievementId)
{
    if (!checkRequirements()) {
        EPIC_LOG(Error, "ZUEpicStore::unlockAchievement: Requirements are not met\n");
        return false;
    }
    const char* ids[] = {achievementId.c_str()};
    const EOS_Achievements_UnlockAchievementsOptions options{1, context_->productUserId, ids, 1};
    EOS_Achievements_UnlockAchievements(context_->achievements, &options, nullptr, &onUnlockAchievementsComplete);
    return true;
}

std::pair<bool, bool> ZUEpicStore::getAchievement(const std::string& achievementId)
{
    if (!checkRequirements()) {
        EPIC_LOG(Error, "ZUEpicStore::getAchievement: Requirements are not met\n");
        return {false, false};
    }
    const EOS_Achievements_CopyPlayerAchievementByAchievementIdOptions options{
        2, context_->productUserId, achievementId.c_str(), context_->productUserId};
    EOS_Achievements_PlayerAchievement* achievement = nullptr;
    const EOS_EResult result =
        EOS_Achievements_CopyPlayerAchievementByAchievementId(context_->achievements, &options, &achievement);
    if (result != EOS_Success || !achievement) {
        EPIC_LOG(Error, "ZUEpicStore::getAchievement: cannot get achievement '{}' with error '{}'\n", achievementId,
                 resultName(result));
        return {false, false};
    }
    const bool unlocked = achievement->UnlockTime != EOS_ACHIEVEMENTS_ACHIEVEMENT_UNLOCKTIME_UNDEFINED;
    EOS_Achievements_PlayerAchievement_Release(achievement);
    return {true, unlocked};
}

bool ZUEpicStore::ingestStat(const std::string& name, int32_t amount)
{
    if (!checkRequirements()) {
        EPIC_LOG(Error, "ZUEpicStore::ingestStat: Requirements are not met\n");
        return false;
    }
    const EOS_Stats_IngestData data{1, name.c_str(), amount};
    const EOS_Stats_IngestStatOptions options{3, context_->productUserId, &data, 1, context_->productUserId};
    EOS_Stats_IngestStat(context_->stats, &options, nullptr, &onIngestStatComplete);
    return true;
}

std::optional<int32_t> ZUEpicStore::getStat(const std::string& name)
{
    if (!checkRequirements()) {
        EPIC_LOG(Error, "ZUEpicStore::getStat: Requirements are not met\n");
        return std::nullopt;
    }
    const EOS_Stats_CopyStatByNameOptions options{1, context_->productUserId, name.c_str()};
    EOS_Stats_Stat* stat = nullptr;
    const EOS_EResult result = EOS_Stats_CopyStatByName(context_->stats, &options, &stat);
    if (result != EOS_Success || !stat) {
        EPIC_LOG(Error, "ZUEpicStore::getStat: cannot get stat '{}' with error '{}'\n", name, resultName(result));
        return std::nullopt;
    }
    const int32_t value = stat->Value;
    EOS_Stats_Stat_Release(stat);
    return value;
}

std::string ZUEpicStore::getEpicAccountId() const
{
    return context_ ? context_->epicAccountIdText : std::string();
}

std::string ZUEpicStore::getUserName() const
{
    return context_ ? context_->userName : std::string();
}

} // namespace zueos
