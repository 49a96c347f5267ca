#include "ovclient/loading_screen.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "resmgr/xml_section.h"

namespace OV {
namespace {

std::string show(const HtmlValue& value)
{
    if (const bool* flag = std::get_if<bool>(&value)) {
        return *flag ? "true" : "false";
    }
    if (const std::string* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    return "none";
}

struct RecordingView final : HtmlView {
    void enqueueTask(const std::string& binding, const HtmlValue& value) override { tasks[binding] = show(value); }
    void enqueueEvent(const std::string& name, const HtmlValue& argument) override
    {
        events.push_back(name + "=" + show(argument));
    }
    void registerHandler(const std::string& event, std::function<HtmlValue()> handler) override
    {
        handlers[event] = std::move(handler);
    }
    void addCleanup(std::function<void()> action) override { cleanups.push_back(std::move(action)); }
    int loadState() const override { return 0; }
    void setUrl(const std::string& address) override { url = address; }
    void markLoadRequested() override { loadRequested = true; }

    std::string event(const std::string& name) const
    {
        for (const std::string& e : events) {
            if (e.starts_with(name + "=")) {
                return e.substr(name.size() + 1);
            }
        }
        return "<missing>";
    }

    std::map<std::string, std::string> tasks;
    std::vector<std::string> events;
    std::map<std::string, std::function<HtmlValue()>> handlers;
    std::vector<std::function<void()>> cleanups;
    std::string url;
    bool loadRequested = false;
};

struct RecordingHtmlUi final : HtmlUi {
    HtmlView* createFullscreenView(const std::string&, int32_t, int32_t, float scale) override
    {
        viewScale = scale;
        view = std::make_unique<RecordingView>();
        return view.get();
    }
    void destroyView(HtmlView&) override
    {
        for (auto& action : view->cleanups) {
            action();
        }
        destroyed = true;
    }
    void loadUrl(HtmlView&) override { ++loads; }
    void cacheFile(const std::string& path) override { cached.insert(path); }
    void uncacheFile(const std::string& path) override { cached.erase(path); }
    void addPendingInput(const EventRecord&) override {}

    std::unique_ptr<RecordingView> view;
    std::set<std::string> cached;
    float viewScale = 0.f;
    int loads = 0;
    bool destroyed = false;
};

class LoadingScreenTest : public ::testing::Test {
protected:
    LoadingScreenTest()
    {
        preferences.root = new XMLSection(std::string("preferences.xml"));
        config.loadingScreen = "loading/index.html";
        config.staticScreen = "login.png";
        config.promoVideo = "promo.webm";
        config.loadingVideo = "intro.webm";
        host.width = 1920;
        host.height = 1080;
        host.physicalCores = 8;
        host.clientRealm = "EU";
        host.locale = "en";
        host.resourceExists = [this](const std::string& path) { return files.count(path) != 0; };
        startupVideoDone = false;
    }

    std::unique_ptr<LoadingScreen> make(bool forcePromo = false, bool offline = false)
    {
        return std::make_unique<LoadingScreen>(&html, events, preferences, config, host, forcePromo, 1.25f, offline);
    }

    RecordingHtmlUi html;
    ClientEventSystem events;
    LocalPreferences preferences;
    LoadingScreenConfig config;
    LoadingScreenHost host;
    std::set<std::string> files;
};

TEST_F(LoadingScreenTest, ANewPromotionalVideoPlaysOnceAndIsRemembered)
{
    auto screen = make();
    RecordingView& view = *html.view;
    EXPECT_TRUE(screen->promoFlow());
    EXPECT_EQ(view.event("loadingVideo"), "coui://promo.webm");
    EXPECT_EQ(view.event("promoFlow"), "true");
    EXPECT_EQ(view.tasks["skipVideo"], "false");
    EXPECT_EQ(preferences.root->readString("ui/lastLoadingVideo"), "promo.webm");
    EXPECT_EQ(html.cached, (std::set<std::string>{"promo.webm"}));
    screen.reset();
    EXPECT_TRUE(html.destroyed);
    EXPECT_TRUE(html.cached.empty()) << "the view's clean-up drops the cached video";

    // The same promotion again: the normal video, the preference unchanged.
    preferences.root->openSection("ui/lastLoadingVideo")->setString("promo.webm");
    screen.reset();
    screen = make();
    EXPECT_FALSE(screen->promoFlow());
    EXPECT_EQ(html.view->event("loadingVideo"), "coui://intro.webm");
    EXPECT_EQ(html.view->event("promoFlow"), "false");

    // Forced, it plays again.
    screen.reset();
    screen = make(true);
    EXPECT_TRUE(screen->promoFlow());
    EXPECT_EQ(html.view->event("loadingVideo"), "coui://promo.webm");
}

TEST_F(LoadingScreenTest, TheLowVariantPlaysOnSmallMachinesWhenItExists)
{
    config.promoVideo.clear();
    host.physicalCores = 2;
    files = {"intro_low.webm"};
    make();
    EXPECT_EQ(html.view->event("loadingVideo"), "coui://intro_low.webm");

    host.physicalCores = 8;
    host.width = 1280;
    make();
    EXPECT_EQ(html.view->event("loadingVideo"), "coui://intro_low.webm");

    files.clear();
    make();
    EXPECT_EQ(html.view->event("loadingVideo"), "coui://intro.webm") << "no low variant: the normal video";

    // Only a ".webm" name has a low variant.
    config.loadingVideo = "clip";
    files = {"_low.webm", "cl_low.webm"};
    make();
    EXPECT_EQ(html.view->event("loadingVideo"), "coui://clip");
}

TEST_F(LoadingScreenTest, SkippedVideosSendTheSkipVideo)
{
    struct Case {
        const char* name;
        bool skipVideo;
        bool offline;
        bool wine;
        bool noKeys;
    };
    for (const Case& c : {Case{"skipVideo", true, false, false, false}, Case{"offline", false, true, false, false},
                          Case{"wine", false, false, true, false}, Case{"no video key", false, false, false, true}}) {
        preferences.skipVideo = c.skipVideo;
        host.underWine = c.wine;
        LoadingScreenConfig keys = config;
        if (c.noKeys) {
            config.promoVideo.clear();
            config.loadingVideo.clear();
        }
        auto screen = make(true, c.offline);
        EXPECT_EQ(html.view->event("loadingVideo"), "coui://skip_video.webm") << c.name;
        EXPECT_EQ(html.view->tasks["skipVideo"], "true") << c.name;
        EXPECT_FALSE(screen->promoFlow()) << c.name;
        config = keys;
    }
}

TEST_F(LoadingScreenTest, ThePageGetsItsSettingsEventsAndHandlers)
{
    auto screen = make();
    RecordingView& view = *html.view;
    EXPECT_FLOAT_EQ(html.viewScale, 1.25f);
    EXPECT_EQ(view.tasks["clientRegion"], "ru");
    EXPECT_EQ(view.event("realm"), "EU");
    EXPECT_EQ(view.event("locale"), "en");
    EXPECT_EQ(view.event("staticScreen"), "coui://login.png");
    for (const char* name : {"loginScreenShown", "loginScreenDestroy", "authStarted", "videoStarted", "videoFinished",
                             "promoVideoEnded"}) {
        EXPECT_EQ(view.event(name), name);
    }
    EXPECT_EQ(view.handlers.size(), 4u);
    EXPECT_EQ(view.url, "coui://loading/index.html");
    EXPECT_TRUE(view.loadRequested);
    EXPECT_EQ(html.loads, 1);

    view.handlers["videoStarted"]();
    EXPECT_FALSE(startupVideoDone.load());
    view.handlers["loginScreenShown"]();
    EXPECT_FALSE(events.inputEnabled.load());
    EXPECT_TRUE(startupVideoDone.load());

    // A handed-over view outlives the loading screen.
    EXPECT_EQ(screen->takeView(), &view);
    screen.reset();
    EXPECT_FALSE(html.destroyed);
}

TEST_F(LoadingScreenTest, WithoutAnHtmlUiThereIsNoView)
{
    LoadingScreen screen(nullptr, events, preferences, config, host, true, 1.f, false);
    EXPECT_EQ(screen.view(), nullptr);
    EXPECT_TRUE(screen.promoFlow()) << "as forced";
    EXPECT_EQ(preferences.root->readString("ui/lastLoadingVideo"), "");
}

} // namespace
} // namespace OV
