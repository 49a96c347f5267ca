#pragma once

// The HTML UI as the client's start-up uses it: full-screen views that run a
// page, take data-model values and events, and report the page's events to
// native handlers. The kit is not on this platform; without it the client
// runs with no views (a null `HtmlUi`), and tests record what is asked.

#include <functional>
#include <string>
#include <variant>

#include "ovclient/client_event_system.h"

namespace OV {

// A value handed to or returned by a page.
using HtmlValue = std::variant<std::monostate, bool, std::string>;

class HtmlView {
public:
    virtual ~HtmlView() = default;
    // Queues a data-model property for the page.
    virtual void enqueueTask(const std::string& binding, const HtmlValue& value) = 0;
    virtual void enqueueEvent(const std::string& name, const HtmlValue& argument) = 0;
    virtual void registerHandler(const std::string& event, std::function<HtmlValue()> handler) = 0;
    // Run when the view is destroyed.
    virtual void addCleanup(std::function<void()> action) = 0;
    // 1 once its page has loaded.
    virtual int loadState() const = 0;
    virtual void setUrl(const std::string& url) = 0;
    virtual void markLoadRequested() = 0;
};

class HtmlUi : public HtmlInput {
public:
    // Null when no view can be made.
    virtual HtmlView* createFullscreenView(const std::string& name, int32_t width, int32_t height, float scale) = 0;
    virtual void destroyView(HtmlView& view) = 0;
    virtual void loadUrl(HtmlView& view) = 0;
    // The file reader's cache of page resources.
    virtual void cacheFile(const std::string& path) = 0;
    virtual void uncacheFile(const std::string& path) = 0;
};

} // namespace OV
