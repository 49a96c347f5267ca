#pragma once

// The interface every store back-end implements, and the records the start-up
// hands it. The platform manager owns the one back-end of this build.

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "resmgr/data_section.h"

namespace URL {
class Manager;
}

namespace platform {

// Texts the command line, the back-ends and the realm rules leave for the
// rest of the client. Some back-ends' libraries add entries from threads of
// their own while the main thread reads, so every access takes the lock.
class LaunchParameters {
public:
    // Adds the entry only when the key is absent; answers whether it did.
    bool add(const std::string& key, const std::string& value)
    {
        const std::lock_guard lock(mutex_);
        return values_.try_emplace(key, value).second;
    }
    std::optional<std::string> find(const std::string& key) const
    {
        const std::lock_guard lock(mutex_);
        const auto found = values_.find(key);
        return found != values_.end() ? std::optional<std::string>(found->second) : std::nullopt;
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::string> values_;
};

// Where a back-end reports: one line of the client log, or a fatal error
// (which does not return).
struct PlatformLogSinks {
    void (*log)(unsigned level, const char* text);
    void (*critical)(const char* text);
};

// Client services a back-end may use once initialised.
struct PlatformServices {
    void (*getUrlById)(std::string& url, const std::string& id);
    bool (*fetchUrlWithCookie)(const std::string& url, const std::string& cookie);
    URL::Manager* (*urlManager)();
};

// The game window as back-ends use it: input, focus listeners and the
// foreground. The window layer implements it; the start-up road hands it over
// with the window context.
class PlatformWindow {
public:
    struct FocusListener {
        void* userData;
        void (*function)(void* userData, void* window, bool focused);
        bool operator==(const FocusListener&) const = default;
    };

    virtual ~PlatformWindow() = default;
    virtual void* handle() = 0;
    virtual void enableInput(bool enabled) = 0;
    // Listeners are called in the order they were added.
    virtual void addFocusListener(const FocusListener& listener) = 0;
    // Removes every entry equal to `listener`.
    virtual void removeFocusListener(const FocusListener& listener) = 0;
    virtual void bringToFront() = 0;
    // False when the system refused.
    virtual bool setForeground() = 0;
};

struct PlatformWindowContext {
    DataSectionPtr engineConfig;
    void* mainWindow;
    PlatformWindow* window = nullptr;
};

struct PlatformLanguage {
    enum Kind : int { None = 0, SteamLanguage = 1, Locale = 2 };
    int kind = None;
    std::string value;

    // An empty value means no language, whatever the kind says.
    int effectiveKind() const { return value.empty() ? None : kind; }
};

class IPlatform {
public:
    IPlatform() = default;
    virtual ~IPlatform();
    IPlatform(const IPlatform&) = delete;
    IPlatform& operator=(const IPlatform&) = delete;

    virtual void preInit(const PlatformLogSinks& sinks) = 0;
    virtual bool init(const PlatformServices& services) = 0;
    virtual void postInit(const PlatformWindowContext& context) = 0;
    virtual void fini() = 0;
    void setParameters(LaunchParameters* parameters) { launchParameters = parameters; }
    // True when this start must end; `message` then says why. By default:
    // another client holding the single-instance lock of `instanceName`.
    virtual bool shouldTerminate(const std::u16string& instanceName, std::u16string& message);
    virtual void update(double frameTime) = 0;
    virtual bool isInitialised() const { return false; }
    virtual PlatformLanguage getLanguage() const { return {}; }
    virtual bool handlesUrl(const std::string& /*url*/) const { return false; }
    virtual void openUrl(const std::string& /*url*/) {}

protected:
    LaunchParameters* launchParameters = nullptr;

private:
    // The single-instance lock: a file under the runtime root, locked while
    // this client runs; the lock dies with the process, however it ends.
    int instanceLock_ = -1;
};

} // namespace platform
