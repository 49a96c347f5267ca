#pragma once

// The start-up screen: a full-screen HTML view that plays the start-up or
// promotional video and shows the login screen's picture while the start-up
// job runs, and reports the page's video and login events to the client.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "ovclient/html_ui.h"
#include "ovclient/local_preferences.h"
#include "resmgr/data_section.h"

namespace OV {

// Set when the page reports the end of the video or the login screen.
extern std::atomic<bool> startupVideoDone;

// Page event names, as the scripts know them too.
inline constexpr const char* kLoginScreenShownEvent = "loginScreenShown";
inline constexpr const char* kLoginScreenDestroyEvent = "loginScreenDestroy";
inline constexpr const char* kAuthStartedEvent = "authStarted";
inline constexpr const char* kVideoStartedEvent = "videoStarted";
inline constexpr const char* kVideoFinishedEvent = "videoFinished";
inline constexpr const char* kPromoVideoEndedEvent = "promoVideoEnded";

// What the loading screen reads of the engine configuration ("ui/...").
struct LoadingScreenConfig {
    std::string loadingScreen;
    std::string staticScreen;
    std::string promoVideo;
    std::string loadingVideo;

    static LoadingScreenConfig read(const DataSectionPtr& config);
};

// What it asks of the machine.
struct LoadingScreenHost {
    int32_t width = 0;
    int32_t height = 0;
    uint64_t physicalCores = 0;
    bool underWine = false;
    std::string clientRealm;
    std::string locale;
    std::function<bool(const std::string&)> resourceExists;

    // The render device's back buffer, this machine and the resource tree.
    static LoadingScreenHost current();
};

class LoadingScreen {
public:
    // `html` may be null (no HTML UI): the screen then holds no view.
    LoadingScreen(HtmlUi* html, ClientEventSystem& events, LocalPreferences& preferences,
                  const LoadingScreenConfig& config, const LoadingScreenHost& host, bool forcePromoFlow, float uiScale,
                  bool offline);
    ~LoadingScreen();
    LoadingScreen(const LoadingScreen&) = delete;
    LoadingScreen& operator=(const LoadingScreen&) = delete;

    // The view now belongs to the scripts: it outlives the loading screen.
    HtmlView* takeView();

    HtmlView* view() const { return view_; }
    bool promoFlow() const { return promoFlow_; }
    bool handedOver() const { return handedOver_; }

private:
    void chooseVideo(const LoadingScreenConfig& config, const LoadingScreenHost& host, bool forcePromoFlow,
                     bool offline);
    void registerHandlers();

    HtmlUi* html_;
    ClientEventSystem& events_;
    LocalPreferences& preferences_;
    HtmlView* view_ = nullptr;
    bool promoFlow_;
    bool handedOver_ = false;
};

} // namespace OV
