#pragma once

// The Microsoft Store back-end. When the client runs as a packaged
// (store-installed) application it starts the store bridge, caches the
// product catalogue, pumps the bridge every tick, and offers sign-in,
// purchases, receipts and fulfilment to the script layer, whose answers
// arrive through the three interfaces below. While a store dialog is open
// the game window is kept modal.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/i_platform.h"
#include "platform/zuwinstore/stelmar_api.h"

class WinStoreSystem final : public platform::IPlatform {
public:
    struct SignInResult {
        int32_t status = 0;
        std::string authToken;
        std::string user;
    };

    class ISignInCallback {
    public:
        virtual ~ISignInCallback() = default;
        virtual void onSignIn(const SignInResult& result) = 0;
    };

    class ISignOutCallback {
    public:
        virtual ~ISignOutCallback() = default;
        virtual void onSignOut(int32_t status) = 0;
    };

    class IResponseHandler {
    public:
        virtual void onGenerateWinStoreIdKey(uint32_t status, int32_t value, const std::string& text) = 0;
        virtual void onPurchaseProduct(int32_t status) = 0;
        virtual void onProductList(int32_t status, const std::vector<std::string>& products) = 0;
        virtual void onSendReceipt(uint32_t status, int32_t value, const std::string& first,
                                   const std::string& second) = 0;
        virtual void onMatchUsers(bool matched) = 0;
        virtual ~IResponseHandler() = default;
    };

    enum class PrecacheState : int32_t { NotStarted = 0, InProgress = 1, Done = 2, Failed = 3 };

    // The answer of an operation refused after fini.
    static constexpr uint32_t kFinished = 0xFFFFFFFFu;
    // Ticks between the end of a dialog and the pull to the foreground.
    static constexpr int32_t kForegroundDelay = 35;

    WinStoreSystem();
    ~WinStoreSystem() override;

    void preInit(const platform::PlatformLogSinks& sinks) override;
    bool init(const platform::PlatformServices&) override { return packaged; }
    void postInit(const platform::PlatformWindowContext& context) override;
    void fini() override;
    void update(double frameTime) override;

    void signIn(std::unique_ptr<ISignInCallback> callback, const std::string& text);
    void signOut(std::unique_ptr<ISignOutCallback> callback);
    void getProductList();
    uint32_t purchaseProduct(const std::string& product);
    uint32_t sendReceipt(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                         const std::string& e);
    uint32_t fulfillLocked(const std::string& first, const std::string& second);
    uint32_t generateWinStoreIdKey(const std::string& text);
    std::string getUserRegion();
    void modalBlock();
    void modalUnblock(bool bringToForeground);

    // After fini every store operation is refused.
    bool finished() const { return finished_; }
    PrecacheState precacheState() const { return precacheState_; }
    int32_t foregroundCountdown() const { return foregroundCountdown_; }
    const std::vector<std::string>& products() const { return products_; }

    // Read by the script layer, which creates the handler when there is none.
    bool packaged = false;
    UwpStoreContext storeContext = nullptr;
    std::unique_ptr<IResponseHandler> responseHandler;

    // Bridge callbacks; each finds the published manager's back-end.
    static void onTokenResponseCallback(const UwpTokenResponse* response);
    static void onLogoutResponseCallback(const UwpLogoutResponse* response);
    // Hands a users-matched answer to the response handler.
    static void matchUsersCallback(bool matched);

private:
    void precacheProducts(const platform::PlatformWindowContext& context);
    void onProductsFetched(int32_t status, const UwpProductList* list);
    void onPurchase(int32_t status);
    void onReceipt(uint32_t status, int32_t value, const char16_t* first, const char16_t* second);
    void onIdKey(uint32_t status, int32_t value, const char16_t* text);
    void attemptToBringForeground();

    static void productsFetchedCallback(int32_t status, const UwpProductList* list);
    static void purchaseCallback(int32_t status);
    static void receiptProcessedCallback(uint32_t status, int32_t value, const char16_t* first, const char16_t* second);
    static void generateWinStoreIdCallback(uint32_t status, int32_t value, const char16_t* text);
    static void onModalWindowFocus(void* userData, void* window, bool focused);

    int32_t foregroundCountdown_ = 0;
    std::unique_ptr<ISignInCallback> signInCallback_;
    std::unique_ptr<ISignOutCallback> signOutCallback_;
    std::vector<std::string> products_;
    PrecacheState precacheState_ = PrecacheState::NotStarted;
    bool productListPending_ = false;
    platform::PlatformWindow* window_ = nullptr;
    bool finished_ = false;
};
