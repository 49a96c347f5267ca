#pragma once

// The Epic Games Store back-end over the Epic Online Services SDK: starts and
// ticks the SDK, signs the player in with the launcher's refresh token, signs
// in the product user that achievements and statistics need, turns the store
// offers into one JSON text and runs checkouts. Every SDK operation completes
// inside a later tick; sign-in, sign-out, offers and checkout results go to
// the result handler the script layer installs.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/i_platform.h"

namespace zueos {

struct EOSContext;

// The build's client id, for scripts.
const char* clientCredentialsId();

class ZUEpicStore final : public platform::IPlatform {
public:
    class ICallbackHandler {
    public:
        virtual ~ICallbackHandler() = default;
        virtual void onLogin(int status, const std::string& epicAccountId) = 0;
        virtual void onLogout(int status) = 0;
        virtual void onQueryOffers(int status, const std::string& offers) = 0;
        virtual void onCheckout(int status, const std::string& transactionId) = 0;
    };

    struct AuthToken {
        int status = 1;
        std::string token;
    };

    ZUEpicStore();
    ~ZUEpicStore() override;

    void preInit(const platform::PlatformLogSinks& sinks) override;
    bool init(const platform::PlatformServices& services) override;
    void postInit(const platform::PlatformWindowContext&) override {}
    void fini() override;
    bool shouldTerminate(const std::u16string&, std::u16string&) override { return false; }
    void update(double frameTime) override;
    bool isInitialised() const override { return sdkInitialised_; }
    platform::PlatformLanguage getLanguage() const override;

    // False once fini has run: every operation below is then refused.
    bool running() const { return context_ != nullptr; }

    void setCallbackHandler(std::unique_ptr<ICallbackHandler> handler);
    ICallbackHandler* callbackHandler() const { return handler_.get(); }
    void logIn();
    void logOut();
    void queryOffers();
    void checkout(const std::string& offerId);
    // Also starts the product user's sign-in.
    AuthToken fetchAuthToken();
    std::optional<int32_t> getStat(const std::string& name);
    // (read, unlocked)
    std::pair<bool, bool> getAchievement(const std::string& achievementId);
    bool unlockAchievement(const std::string& achievementId);
    bool ingestStat(const std::string& name, int32_t amount);
    bool checkRequirements() const;
    std::string getEpicAccountId() const;
    std::string getUserName() const;

private:
    std::unique_ptr<EOSContext> context_;
    std::unique_ptr<ICallbackHandler> handler_;
    bool sdkInitialised_ = false;
};

// Escapes a text for a JSON string: quotes, backslashes and control
// characters.
std::string jsonEscape(const std::string& text);

} // namespace zueos
