#include "pyx_watchdog_integration/pyx_client_lib.h"

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "cstdmf/crash_handler.h"
#include "cstdmf/executable_path.h"
#include "cstdmf/string_conversion.h"
#include "winmodule/module.h"

namespace PYX {

namespace {

using namespace PyxMonitor;

constexpr uint32_t kAbortExceptionCode = 0xAB067;

struct EntryPoints {
    GetStatusFn getStatus = nullptr;
    InitLibFn initLib = nullptr;
    void* raiseAssert = nullptr;
    RaiseAssertSyncFn raiseAssertSync = nullptr;
    TerminateLibFn terminateLib = nullptr;
    void* stopOutprocessHandling = nullptr;
    void* reportException = nullptr;
    ReportTerminationFn reportTermination = nullptr;
    void* reportSystemExceptionRecord = nullptr;
    RegisterOnEventEndCallbackFn registerEnd = nullptr;
    RegisterOnEventBeginCallbackFn registerBegin = nullptr;
    UnregisterCallbackFn unregister = nullptr;
};

void onTerminate();
void onAbortSignal(int signal, siginfo_t* info, void* context);

// The process handlers replaced while the library is loaded.
class SavedHandlers {
public:
    SavedHandlers()
    {
        previousTerminate_ = std::set_terminate(&onTerminate);
        struct sigaction action {};
        action.sa_sigaction = &onAbortSignal;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGABRT, &action, &previousAbort_);
    }
    ~SavedHandlers()
    {
        std::set_terminate(previousTerminate_);
        ::sigaction(SIGABRT, &previousAbort_, nullptr);
    }
    SavedHandlers(const SavedHandlers&) = delete;
    SavedHandlers& operator=(const SavedHandlers&) = delete;

    std::terminate_handler previousTerminate() const { return previousTerminate_; }

private:
    std::terminate_handler previousTerminate_ = nullptr;
    struct sigaction previousAbort_ {};
};

class EventProcessHooker {
public:
    uint64_t addBegin(EventBeginCallback callback)
    {
        std::lock_guard lock(beginLock_);
        const uint64_t id = ++nextId_;
        begin_.emplace(id, std::move(callback));
        return id;
    }
    uint64_t addEnd(EventEndCallback callback)
    {
        std::lock_guard lock(endLock_);
        const uint64_t id = ++nextId_;
        end_.emplace(id, std::move(callback));
        return id;
    }
    void onEventBegin(EventType type, const CustomData& kind, PostEventAction action, const char* hash,
                      uint64_t address, CustomData& comment)
    {
        std::lock_guard lock(beginLock_);
        for (auto& [id, callback] : begin_)
            callback(type, kind, action, hash, address, comment);
    }
    void onEventEnd(EventType type, const CustomData& kind, PostEventAction action, const char* hash, uint64_t address)
    {
        std::lock_guard lock(endLock_);
        for (auto& [id, callback] : end_)
            callback(type, kind, action, hash, address);
    }
    void clear()
    {
        {
            std::lock_guard lock(beginLock_);
            begin_.clear();
        }
        std::lock_guard lock(endLock_);
        end_.clear();
    }

private:
    std::atomic<uint64_t> nextId_{0};
    std::recursive_mutex beginLock_;
    std::map<uint64_t, EventBeginCallback> begin_;
    std::recursive_mutex endLock_;
    std::map<uint64_t, EventEndCallback> end_;
};

struct LibraryState {
    std::recursive_mutex statusLock;
    StatusSink statusSink;
    std::recursive_mutex messageLock;
    MessageSink messageSink;
    std::optional<WinModule::Module> library;
    std::recursive_mutex libraryLock;
    EntryPoints entries;
    std::atomic<uintptr_t> beginHandle{0};
    std::atomic<uintptr_t> endHandle{0};
    EventProcessHooker hooker;
    std::unique_ptr<SavedHandlers> handlers;
};

LibraryState& state()
{
    static LibraryState instance;
    return instance;
}

// Made before main so that its destruction comes after every user's.
[[maybe_unused]] LibraryState& stateAtLoad = state();

void sendMessage(MessageSeverity severity, const std::string& utf8)
{
    std::u16string text;
    ov_utf8ToWideString(utf8, text);
    auto& s = state();
    std::lock_guard lock(s.messageLock);
    if (s.messageSink)
        s.messageSink(severity, text.c_str());
}

// Callbacks handed to the library.
void messageCallback(MessageSeverity severity, const char16_t* text)
{
    auto& s = state();
    std::lock_guard lock(s.messageLock);
    if (s.messageSink)
        s.messageSink(severity, text);
}

void statusCallback(ClientLibStatus oldStatus, ClientLibStatus newStatus)
{
    auto& s = state();
    std::lock_guard lock(s.statusLock);
    if (s.statusSink)
        s.statusSink(oldStatus, newStatus);
}

void eventBeginTrampoline(uint8_t type, const CustomData* kind, uint8_t action, const char* hash, uint64_t address,
                          CustomData* comment)
{
    static const CustomData none;
    CustomData unused;
    state().hooker.onEventBegin(static_cast<EventType>(type), kind ? *kind : none, static_cast<PostEventAction>(action),
                                hash, address, comment ? *comment : unused);
}

void eventEndTrampoline(uint8_t type, const CustomData* kind, uint8_t action, const char* hash, uint64_t address)
{
    static const CustomData none;
    state().hooker.onEventEnd(static_cast<EventType>(type), kind ? *kind : none, static_cast<PostEventAction>(action),
                              hash, address);
}

void onTerminate()
{
    auto& s = state();
    std::terminate_handler previous = nullptr;
    try {
        std::lock_guard lock(s.libraryLock);
        if (s.library && s.entries.reportTermination)
            s.entries.reportTermination();
        if (s.handlers)
            previous = s.handlers->previousTerminate();
    } catch (const std::exception&) {
    }
    // A terminate handler may not return.
    if (previous)
        previous();
    std::abort();
}

// The abort reaches the exception handling in force as a crash.
void onAbortSignal(int signal, siginfo_t*, void* context)
{
    if (signal == SIGABRT)
        OV::raiseSoftwareException(kAbortExceptionCode, signal, context);
}

void reset(ClientLibStatus newStatus)
{
    auto& s = state();
    std::lock_guard libraryLock(s.libraryLock);
    {
        std::lock_guard lock(s.messageLock);
        s.messageSink = nullptr;
    }
    {
        std::lock_guard lock(s.statusLock);
        if (s.statusSink && newStatus != ClientLibStatus::Disabled)
            s.statusSink(ClientLibStatus::Disabled, newStatus);
        s.statusSink = nullptr;
    }
    s.handlers.reset();
    if (s.entries.unregister) {
        s.entries.unregister(s.beginHandle.load());
        s.entries.unregister(s.endHandle.load());
    }
    s.hooker.clear();
    s.library.reset();
    s.entries = {};
}

bool isDirectory(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// The library's path: a folder gets the file name; a path naming nothing is
// taken as the library's own.
std::string resolvePath(std::string path)
{
    if (path.empty()) {
        path = OVUtil::getExecutableDirectory();
        if (!path.empty() && path.back() == '/')
            path.pop_back();
    }
    if (path.empty())
        return kLibraryName;
    if (isDirectory(path)) {
        if (path.back() != '/' && path.back() != '\\')
            path += '/';
        path += kLibraryName;
    }
    return path;
}

template <typename Fn>
void bind(WinModule::Module& module, const char* name, Fn& out)
{
    void* address = module.entry(name);
    if (!address)
        throw std::runtime_error(std::string("Unable to locate function \"") + name +
                                 "\". Error code: " + module.errorText());
    out = reinterpret_cast<Fn>(address);
}

ClientLibStatus load(const std::string& requestedPath)
{
    auto& s = state();
    std::lock_guard lock(s.libraryLock);
    const std::string path = resolvePath(requestedPath);
    s.library.emplace(WinModule::Module::load(path));
    WinModule::Module& module = *s.library;
    if (!module) {
        sendMessage(2, "Unable to load PYX library=\"" + path + "\". Error:" + std::to_string(module.error()));
        reset(ClientLibStatus::InitFailed);
        return isFile(WinModule::fileFor(path)) ? ClientLibStatus::InitFailed : ClientLibStatus::Disabled;
    }
    int32_t apiVersion = 0;
    try {
        GetApiVersionFn getApiVersion = nullptr;
        bind(module, "GetApiVersion", getApiVersion);
        apiVersion = getApiVersion();
        EntryPoints& e = s.entries;
        bind(module, "GetStatus", e.getStatus);
        bind(module, "InitLib_Dyn", e.initLib);
        bind(module, "RaiseAssert", e.raiseAssert);
        bind(module, "RaiseAssertSync", e.raiseAssertSync);
        bind(module, "TerminateLib", e.terminateLib);
        bind(module, "StopOutprocessHandlingAndShutdownMonitor_Dyn", e.stopOutprocessHandling);
        bind(module, "ReportException", e.reportException);
        bind(module, "ReportTermination", e.reportTermination);
        bind(module, "ReportSystemExceptionRecord", e.reportSystemExceptionRecord);
        bind(module, "RegisterOnEventEndCallback_Dyn", e.registerEnd);
        bind(module, "RegisterOnEventBeginCallback_Dyn", e.registerBegin);
        bind(module, "UnregisterCallback", e.unregister);
    } catch (const std::exception& error) {
        const std::string what = error.what();
        sendMessage(3, "Unable to load PYX library=\"" + path + "\"" + (what.empty() ? "" : "Error: " + what));
        reset(ClientLibStatus::InitFailed);
        return ClientLibStatus::InitFailed;
    }
    sendMessage(1, "PYX library=\"" + path + "\" was successfully loaded. API version = " + std::to_string(apiVersion));
    s.handlers = std::make_unique<SavedHandlers>();
    return ClientLibStatus::OutprocessInitialization;
}

ClientLibStatus initInternal(const std::string& json, uint32_t flags, const std::string& path)
{
    auto& s = state();
    std::lock_guard lock(s.libraryLock);
    if (!s.library) {
        const ClientLibStatus loaded = load(path);
        if (loaded != ClientLibStatus::OutprocessInitialization)
            return loaded;
    }
    const ClientLibStatus result = s.entries.initLib(json.c_str(), &messageCallback, &statusCallback, flags, 0);
    s.beginHandle.exchange(s.entries.registerBegin(&eventBeginTrampoline));
    s.endHandle.exchange(s.entries.registerEnd(&eventEndTrampoline));
    return result;
}

} // namespace

const char* statusName(ClientLibStatus status)
{
    switch (status) {
    case ClientLibStatus::Disabled:
        return "Disabled";
    case ClientLibStatus::InitFailed:
        return "InitFailed";
    case ClientLibStatus::InprocessEnabled:
        return "InprocessEnabled";
    case ClientLibStatus::OutprocessEnabled:
        return "OutprocessEnabled";
    case ClientLibStatus::OutprocessDisabled:
        return "OutprocessDisabled";
    case ClientLibStatus::OutprocessInitialization:
        return "OutprocessInitialization";
    case ClientLibStatus::OutprocessInitializationAttemptFailed:
        return "OutprocessInitializationAttemptFailed";
    }
    return "";
}

ClientLibStatus InitLib(Configuration config, MessageSink messageSink, StatusSink statusSink, uint32_t flags,
                        const char16_t* path)
{
    auto& s = state();
    {
        std::lock_guard lock(s.messageLock);
        s.messageSink = std::move(messageSink);
    }
    {
        std::lock_guard lock(s.statusLock);
        s.statusSink = std::move(statusSink);
    }
    std::string json;
    std::u16string error;
    configurationToJson(config, json, error);
    std::string utf8Path;
    if (path)
        ov_wideToUtf8String(path, utf8Path);
    return initInternal(json, flags, utf8Path);
}

uint64_t RegisterOnEventBeginCallback(EventBeginCallback callback)
{
    try {
        return state().hooker.addBegin(std::move(callback));
    } catch (const std::exception&) {
        return 0;
    }
}

uint64_t RegisterOnEventEndCallback(EventEndCallback callback)
{
    try {
        return state().hooker.addEnd(std::move(callback));
    } catch (const std::exception&) {
        return 0;
    }
}

bool RaiseAssertSync(const char* kind, AssertInfo info)
{
    auto& s = state();
    try {
        std::lock_guard lock(s.libraryLock);
        if (!s.library || !s.entries.raiseAssertSync)
            return false;
        return s.entries.raiseAssertSync(kind, &info) != 0;
    } catch (const std::exception&) {
        return false;
    }
}

void TerminateLib()
{
    auto& s = state();
    try {
        std::lock_guard lock(s.libraryLock);
        if (!s.library)
            return;
        s.entries.terminateLib();
        reset(ClientLibStatus::Disabled);
    } catch (const std::exception&) {
    }
}

} // namespace PYX
