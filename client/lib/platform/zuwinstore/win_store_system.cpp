#include "platform/zuwinstore/win_store_system.h"

#include "appmodel/app_model.h"
#include "cstdmf/log.h"
#include "cstdmf/string_conversion.h"
#include "locale/translator.h"
#include "platform/platformmanager/platform_manager.h"
#include "platform/zuwinstore/stelmar.h"

namespace {

constexpr const char* kCategory = "WinStore";
// The launcher application's protocol, unless the configuration names another.
constexpr const char16_t* kDefaultProtocol = u"com.quenlo.launcher.appservice";

#define WINSTORE_LOG(level, ...) OV_LOG(Logging::Level::level, kCategory, __VA_ARGS__)
#define WINSTORE_LOGF(level, ...) OV_LOGF(Logging::Level::level, kCategory, __VA_ARGS__)

std::u16string wide(const std::string& text)
{
    std::u16string result;
    ov_utf8ToWideString(text, result);
    return result;
}

std::string utf8(const char16_t* text)
{
    std::string result;
    if (text) {
        ov_wideToUtf8String(text, result);
    }
    return result;
}

// The bridge's callbacks carry no user data: the back-end is the published
// manager's, while it is a live one.
WinStoreSystem* current()
{
    const platform::PlatformManager* manager = platform::PlatformManager::instance();
    WinStoreSystem* system = manager ? manager->backend<WinStoreSystem>() : nullptr;
    return system && !system->finished() ? system : nullptr;
}

} // namespace

WinStoreSystem::WinStoreSystem() = default;

WinStoreSystem::~WinStoreSystem()
{
    products_.clear();
    responseHandler.reset();
    signOutCallback_.reset();
    signInCallback_.reset();
}

void WinStoreSystem::preInit(const platform::PlatformLogSinks&)
{
    // Every supported system knows package identities; the query itself
    // tells a packaged client from a desktop one.
    char16_t name[128] = {};
    uint32_t length = 127;
    const uint32_t result = AppModel::GetCurrentPackageFullName(&length, name);
    std::u16string packageName;
    if (result == AppModel::kSuccess) {
        name[127] = u'\0';
        packageName = name;
    } else if (result == AppModel::kInsufficientBuffer) {
        WINSTORE_LOGF(Error,
                      "WinStoreSystem::init: GetCurrentPackageFullName failed with error %d: "
                      "ERROR_INSUFFICIENT_BUFFER\n",
                      int(result));
    } else if (result != AppModel::kNoPackage) {
        WINSTORE_LOGF(Error, "WinStoreSystem::init: GetCurrentPackageFullName failed with error %d\n", int(result));
    }
    packaged = !packageName.empty();
    if (packaged) {
        std::string name8;
        ov_wideToUtf8String(packageName, name8);
        WINSTORE_LOG(Info, "Running as a UWP package \"{}\"\n", name8);
    } else {
        WINSTORE_LOG(Info, "Running as a native desktop application\n");
    }
}

void WinStoreSystem::postInit(const platform::PlatformWindowContext& context)
{
    window_ = context.window;
    precacheProducts(context);
}

void WinStoreSystem::precacheProducts(const platform::PlatformWindowContext& context)
{
    if (!packaged) {
        return;
    }
    stelmar::UWP_Init();
    stelmar::UWP_Login_Init(&onTokenResponseCallback, &onLogoutResponseCallback);
    storeContext = stelmar::UWP_InitStoreContext(context.mainWindow);

    const DataSectionPtr& config = context.engineConfig;
    const std::u16string appService =
        config ? config->readWideString("platformParameters/msStore/uwpShell/appService", u"CommunicationService")
               : u"CommunicationService";
    const std::u16string protocol =
        config ? config->readWideString("platformParameters/msStore/uwpShell/protocol", kDefaultProtocol)
               : kDefaultProtocol;
    stelmar::UWP_SetAppConnectionProtocol(protocol.c_str(), appService.c_str());

    products_.clear();
    precacheState_ = PrecacheState::InProgress;
    productListPending_ = false;
    const int32_t result = stelmar::UWP_FetchStoreProducts(storeContext, &productsFetchedCallback);
    if (result != 0) {
        WINSTORE_LOGF(Error, "UWP_FetchStoreProducts failed with error %d\n", result);
        precacheState_ = PrecacheState::Failed;
    } else {
        WINSTORE_LOG(Info, "Products precaching...\n");
    }
}

void WinStoreSystem::productsFetchedCallback(int32_t status, const UwpProductList* list)
{
    if (WinStoreSystem* system = current()) {
        system->onProductsFetched(status, list);
    }
}

void WinStoreSystem::onProductsFetched(int32_t status, const UwpProductList* list)
{
    const int32_t count = list ? list->count : 0;
    WINSTORE_LOGF(Info, "Windows Store provides %d products\n", count);
    products_.clear();
    if (status != 0) {
        WINSTORE_LOG(Error, "Fetch WinStore product list failed with message \"{}\"\n",
                     stelmar::storeErrorDescription(storeContext, status));
        precacheState_ = PrecacheState::Failed;
    } else {
        for (int32_t i = 0; i < count && list->products; ++i) {
            products_.push_back(utf8(list->products[i]));
        }
        precacheState_ = PrecacheState::Done;
    }
    if (responseHandler && productListPending_) {
        productListPending_ = false;
        responseHandler->onProductList(status, products_);
    }
}

void WinStoreSystem::getProductList()
{
    if (precacheState_ == PrecacheState::InProgress) {
        productListPending_ = true;
        WINSTORE_LOG(Info, "WinStoreSystem::getProductList() was invoked before products precache completed\n");
        return;
    }
    if (responseHandler) {
        responseHandler->onProductList(precacheState_ == PrecacheState::Done ? 0 : 4, products_);
    }
    WINSTORE_LOG(Info, "WinStoreSystem::getProductList() hits cache\n");
}

void WinStoreSystem::signIn(std::unique_ptr<ISignInCallback> callback, const std::string& text)
{
    if (finished_) {
        return;
    }
    signInCallback_ = std::move(callback);
    stelmar::UWP_Login(wide(text).c_str());
    modalBlock();
}

void WinStoreSystem::onTokenResponseCallback(const UwpTokenResponse* response)
{
    WinStoreSystem* system = current();
    if (!system || !response) {
        return;
    }
    std::unique_ptr<ISignInCallback> callback = std::move(system->signInCallback_);
    system->modalUnblock(true);
    if (response->providerError != 0) {
        WINSTORE_LOGF(Error, "Microsoft provider error: 0x%X, message: %s\n", unsigned(response->providerError),
                      utf8(response->providerMessage).c_str());
    }
    // An answer nobody waits for (its request was replaced) reaches no one.
    if (callback) {
        callback->onSignIn({response->status, utf8(response->authToken), utf8(response->user)});
    }
}

void WinStoreSystem::signOut(std::unique_ptr<ISignOutCallback> callback)
{
    if (finished_) {
        return;
    }
    signOutCallback_ = std::move(callback);
    stelmar::UWP_Logout();
    modalBlock();
}

void WinStoreSystem::onLogoutResponseCallback(const UwpLogoutResponse* response)
{
    WinStoreSystem* system = current();
    if (!system || !response) {
        return;
    }
    std::unique_ptr<ISignOutCallback> callback = std::move(system->signOutCallback_);
    system->modalUnblock(true);
    if (response->providerError != 0) {
        WINSTORE_LOGF(Error, "Microsoft provider error: error code: 0x%X, error message: %s\n",
                      unsigned(response->providerError), utf8(response->providerMessage).c_str());
    }
    if (callback) {
        callback->onSignOut(response->status);
    }
}

uint32_t WinStoreSystem::purchaseProduct(const std::string& product)
{
    if (finished_) {
        return kFinished;
    }
    const char* key = "IDS_MODAL_WAITING_AUTHORIZATION";
    stelmar::UWP_SetLocalizedString(wide(key).c_str(), wide(Locale::translate(key)).c_str());
    const uint32_t result = stelmar::UWP_PurchaseProduct(storeContext, wide(product).c_str(), &purchaseCallback);
    WINSTORE_LOGF(Info, "service 'initWinStoreTransaction': %d\n", int(result));
    if (result == 0) {
        modalBlock();
    }
    return result;
}

void WinStoreSystem::purchaseCallback(int32_t status)
{
    if (WinStoreSystem* system = current()) {
        system->onPurchase(status);
    }
}

void WinStoreSystem::onPurchase(int32_t status)
{
    modalUnblock(true);
    WINSTORE_LOG(Info, "Purchase processing finished\n");
    int32_t reported = status;
    if (status == 0) {
        WINSTORE_LOG(Info, "Purchase succeed\n");
    } else {
        // Codes from 14 on have no text of their own.
        WINSTORE_LOG(Error, "Purchase failed with message \"{}\"\n",
                     stelmar::storeErrorDescription(storeContext, status < 14 ? status : 4));
        if (status == 15) {
            reported = 8;
        }
    }
    if (responseHandler) {
        responseHandler->onPurchaseProduct(reported);
    }
}

uint32_t WinStoreSystem::sendReceipt(const std::string& a, const std::string& b, const std::string& c,
                                     const std::string& d, const std::string& e)
{
    if (finished_) {
        return kFinished;
    }
    const uint32_t result = stelmar::UWP_SendReceipt(storeContext, wide(a).c_str(), wide(b).c_str(), wide(c).c_str(),
                                                     wide(d).c_str(), wide(e).c_str(), &receiptProcessedCallback);
    WINSTORE_LOGF(Info, "service 'sendReceipt': %d\n", int(result));
    return result;
}

void WinStoreSystem::receiptProcessedCallback(uint32_t status, int32_t value, const char16_t* first,
                                              const char16_t* second)
{
    if (WinStoreSystem* system = current()) {
        system->onReceipt(status, value, first, second);
    }
}

void WinStoreSystem::onReceipt(uint32_t status, int32_t value, const char16_t* first, const char16_t* second)
{
    WINSTORE_LOG(Info, "Receipt processing finished\n");
    if (status != 0) {
        WINSTORE_LOG(Error, "Receipt process failed with message \"{}\"\n",
                     stelmar::storeErrorDescription(storeContext, int32_t(status)));
    } else {
        WINSTORE_LOG(Info, "Receipt accepted successfully\n");
    }
    if (responseHandler) {
        responseHandler->onSendReceipt(status, value, utf8(first), utf8(second));
    }
}

uint32_t WinStoreSystem::generateWinStoreIdKey(const std::string& text)
{
    if (finished_) {
        return kFinished;
    }
    const uint32_t result =
        stelmar::UWP_GenerateWinStoreIdKey(storeContext, &generateWinStoreIdCallback, wide(text).c_str());
    WINSTORE_LOGF(Info, "service 'generateWinStoreId': %d\n", int(result));
    return result;
}

void WinStoreSystem::generateWinStoreIdCallback(uint32_t status, int32_t value, const char16_t* text)
{
    if (WinStoreSystem* system = current()) {
        system->onIdKey(status, value, text);
    }
}

void WinStoreSystem::onIdKey(uint32_t status, int32_t value, const char16_t* text)
{
    if (status != 0) {
        WINSTORE_LOG(Error, "WindowsStoreIdKey generation failed with message: \"{}\"\n",
                     stelmar::storeErrorDescription(storeContext, int32_t(status)));
    } else {
        WINSTORE_LOG(Info, "WindowsStoreIdKey generated successfully\n");
    }
    if (responseHandler) {
        responseHandler->onGenerateWinStoreIdKey(status, value, utf8(text));
    }
}

uint32_t WinStoreSystem::fulfillLocked(const std::string& first, const std::string& second)
{
    if (finished_) {
        return kFinished;
    }
    WINSTORE_LOG(Trace, "Fulfill locked products started..");
    return stelmar::UWP_FulfillLocked(storeContext, wide(first).c_str(), wide(second).c_str());
}

void WinStoreSystem::matchUsersCallback(bool matched)
{
    WinStoreSystem* system = current();
    if (system && system->responseHandler) {
        system->responseHandler->onMatchUsers(matched);
    }
}

std::string WinStoreSystem::getUserRegion()
{
    if (finished_) {
        return {};
    }
    char16_t region[20] = {};
    stelmar::UWP_GetUserRegion(region, 20);
    region[19] = u'\0';
    return utf8(region);
}

void WinStoreSystem::modalBlock()
{
    if (!packaged) {
        return;
    }
    WINSTORE_LOG(Trace, "WinStoreSystem::modalBlock\n");
    if (window_) {
        window_->enableInput(false);
        window_->addFocusListener({nullptr, &onModalWindowFocus});
    }
}

void WinStoreSystem::onModalWindowFocus(void*, void*, bool focused)
{
    const WinStoreSystem* system = current();
    if (system && system->packaged && focused) {
        stelmar::UWP_ShowUI(u"");
    }
}

void WinStoreSystem::modalUnblock(bool bringToForeground)
{
    if (!window_ || !packaged) {
        return;
    }
    WINSTORE_LOG(Trace, "WinStoreSystem::modalUnblock\n");
    window_->enableInput(true);
    window_->removeFocusListener({nullptr, &onModalWindowFocus});
    if (bringToForeground) {
        foregroundCountdown_ = kForegroundDelay;
    }
}

void WinStoreSystem::update(double)
{
    if (!packaged || finished_) {
        return;
    }
    if (foregroundCountdown_ > 0 && --foregroundCountdown_ == 0) {
        attemptToBringForeground();
    }
    stelmar::UWP_Update();
    stelmar::UWP_UpdateIAPStore(storeContext);
}

void WinStoreSystem::attemptToBringForeground()
{
    WINSTORE_LOG(Trace, "WinStoreSystem::AttemptToBringForeground\n");
    if (!window_) {
        return;
    }
    window_->bringToFront();
    if (!window_->setForeground()) {
        foregroundCountdown_ = 1;
    }
}

void WinStoreSystem::fini()
{
    if (finished_) {
        return;
    }
    responseHandler.reset();
    if (packaged) {
        modalUnblock(false);
        stelmar::UWP_ReleaseStoreContext(storeContext);
        storeContext = nullptr;
    }
    finished_ = true;
}
