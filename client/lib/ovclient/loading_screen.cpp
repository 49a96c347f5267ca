#include "ovclient/loading_screen.h"

#include <string_view>

#include "cstdmf/processor_count.h"
#include "moo/render_context.h"
#include "moo/swap_chain.h"
#include "platform/host_queries.h"
#include "platform/platformmanager/platform_manager.h"
#include "resmgr/ov_resource.h"

namespace OV {

std::atomic<bool> startupVideoDone{false};

namespace {

constexpr std::string_view kWebm = ".webm";
constexpr const char* kLowSuffix = "_low.webm";
// Below this many physical cores or this view width the small video plays.
constexpr uint64_t kLowVideoCores = 3;
constexpr int32_t kLowVideoWidth = 1440;

constexpr const char* kLastVideoKey = "ui/lastLoadingVideo";

std::string coui(const std::string& path)
{
    return "coui://" + path;
}

} // namespace

LoadingScreenConfig LoadingScreenConfig::read(const DataSectionPtr& config)
{
    LoadingScreenConfig read;
    if (config) {
        read.loadingScreen = config->readString("ui/loadingScreen");
        read.staticScreen = config->readString("ui/currentStaticScreen");
        read.promoVideo = config->readString("ui/currentPromoVideo");
        read.loadingVideo = config->readString("ui/currentLoadingVideo");
    }
    return read;
}

LoadingScreenHost LoadingScreenHost::current()
{
    LoadingScreenHost host;
    const Moo::RenderContext* context = Moo::RenderContext::instance();
    if (context != nullptr && context->swapChain) {
        host.width = static_cast<int32_t>(context->swapChain->width());
        host.height = static_cast<int32_t>(context->swapChain->height());
    }
    host.physicalCores = Concurrency::physicalCoreCount();
    host.underWine = platform::getOSType() != platform::Windows;
    if (const platform::PlatformManager* manager = platform::PlatformManager::instance()) {
        host.clientRealm = manager->getClientRealm();
    }
    // Until the localisation settings exist the client speaks English.
    host.locale = "en";
    host.resourceExists = [](const std::string& path) {
        std::string resolved = path;
        return OVResource::resolveToAbsolutePath(resolved) == FileType::File;
    };
    return host;
}

LoadingScreen::LoadingScreen(HtmlUi* html, ClientEventSystem& events, LocalPreferences& preferences,
                             const LoadingScreenConfig& config, const LoadingScreenHost& host, bool forcePromoFlow,
                             float uiScale, bool offline)
    : html_(html), events_(events), preferences_(preferences), promoFlow_(forcePromoFlow)
{
    if (html_ == nullptr) {
        return;
    }
    view_ = html_->createFullscreenView("LoadingScreen", host.width, host.height, uiScale);
    if (view_ == nullptr) {
        return;
    }
    view_->enqueueTask("clientRegion", std::string("ru"));
    view_->enqueueEvent("realm", host.clientRealm);
    view_->enqueueEvent("locale", host.locale);
    view_->enqueueEvent("staticScreen", coui(config.staticScreen));
    chooseVideo(config, host, forcePromoFlow, offline);
    for (const char* name : {kLoginScreenShownEvent, kLoginScreenDestroyEvent, kAuthStartedEvent, kVideoStartedEvent,
                             kVideoFinishedEvent, kPromoVideoEndedEvent}) {
        view_->enqueueEvent(name, std::string(name));
    }
    registerHandlers();
    view_->setUrl(coui(config.loadingScreen));
    if (view_->loadState() != 1) {
        view_->markLoadRequested();
        html_->loadUrl(*view_);
    }
}

LoadingScreen::~LoadingScreen()
{
    if (view_ != nullptr && !handedOver_) {
        html_->destroyView(*view_);
    }
}

void LoadingScreen::chooseVideo(const LoadingScreenConfig& config, const LoadingScreenHost& host, bool forcePromoFlow,
                                bool offline)
{
    const bool skip = preferences_.skipVideo || offline;
    std::string video;
    bool showPromo = false;
    bool skipVideoValue = false;
    if (!skip && (!config.promoVideo.empty() || !config.loadingVideo.empty()) && !host.underWine) {
        video = config.loadingVideo;
        DataSectionPtr root = preferences_.root;
        const std::string lastVideo = root ? root->readString(kLastVideoKey) : std::string();
        if (!config.promoVideo.empty() && (config.promoVideo != lastVideo || forcePromoFlow)) {
            if (root) {
                root->openSection(kLastVideoKey, true)->setString(config.promoVideo);
            }
            video = config.promoVideo;
            showPromo = true;
        }
        if (!video.empty()) {
            // Only a ".webm" name has a low variant beside it.
            if ((host.physicalCores < kLowVideoCores || host.width < kLowVideoWidth) && video.ends_with(kWebm)) {
                const std::string low = video.substr(0, video.size() - kWebm.size()) + kLowSuffix;
                if (host.resourceExists && host.resourceExists(low)) {
                    video = low;
                }
            }
            html_->cacheFile(video);
            view_->addCleanup([html = html_, video] { html->uncacheFile(video); });
        } else {
            skipVideoValue = true;
            video = "empty_video.webm";
        }
    } else {
        skipVideoValue = true;
        video = "skip_video.webm";
    }
    view_->enqueueTask("skipVideo", skipVideoValue);
    view_->enqueueEvent("loadingVideo", coui(video));
    view_->enqueueEvent("promoFlow", showPromo);
    promoFlow_ = showPromo;
}

void LoadingScreen::registerHandlers()
{
    // The sound layer has no music state on this platform, so the video
    // start sets no sound state and the ends put none back.
    view_->registerHandler(kVideoStartedEvent, [] { return HtmlValue(); });
    view_->registerHandler(kVideoFinishedEvent, [] {
        startupVideoDone = true;
        return HtmlValue();
    });
    const auto loginScreen = [&events = events_] {
        // The page owns the input from now on.
        events.inputEnabled = false;
        startupVideoDone = true;
        return HtmlValue();
    };
    view_->registerHandler(kLoginScreenShownEvent, loginScreen);
    view_->registerHandler(kLoginScreenDestroyEvent, loginScreen);
}

HtmlView* LoadingScreen::takeView()
{
    handedOver_ = true;
    return view_;
}

} // namespace OV
