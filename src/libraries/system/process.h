#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "system/error.h"

namespace System {

namespace Errors {
struct Base_traits {
    using Parent = Err::Error2;
    static constexpr const char* word = "System";
};
} // namespace Errors

// Records the thread that would own COM there; this platform has no COM.
class ComScope {
public:
    ComScope() : m_thread(std::this_thread::get_id()) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    std::thread::id thread() const { return m_thread; }

private:
    std::thread::id m_thread;
};

// Whether this process runs with administrator rights (effective uid 0).
bool isAppRunningInAdminMode();

namespace Detail {

// A started program and the watch for its exit.
class ProcessImpl {
public:
    static std::shared_ptr<ProcessImpl> create(std::u16string exePath);
    ~ProcessImpl();
    ProcessImpl(const ProcessImpl&) = delete;
    ProcessImpl& operator=(const ProcessImpl&) = delete;

    // Starts the program; onExit receives its exit code once, on the watcher's
    // thread. Raises the system error of a failed start.
    void start(std::function<void(int32_t)> onExit);
    // The quoted program path, then one blank and the arguments verbatim.
    std::u16string commandLine() const;
    // 0 before the start, 259 (STILL_ACTIVE) while running, then the exit code.
    int32_t exitCode() const { return m_exitCode.load(); }

    std::u16string exePath;
    std::u16string workingDirectory; // empty: the caller's current folder
    std::u16string arguments;
    bool runElevated = false;
    uint32_t creationFlags = 0;

private:
    ProcessImpl() = default;
    void onExited(int32_t code);

    std::weak_ptr<ProcessImpl> m_self;
    std::mutex m_mutex;
    std::atomic<int32_t> m_exitCode{0};
    std::function<void(int32_t)> m_onExit;
};

} // namespace Detail

// A program to start; its exit code arrives through a future.
class Process {
public:
    struct Errors {
        struct Base_traits {
            using Parent = Err::GenericError<System::Errors::Base_traits>;
            static constexpr const char* word = "Process";
        };
        struct Failed_traits {
            using Parent = Err::GenericError<Base_traits>;
            static constexpr const char* word = "Failed";
        };
        using Failed = Err::GenericError<Failed_traits>;
    };

    // Raises Errors::Failed when exePath is empty.
    explicit Process(std::u16string exePath);

    std::future<int32_t> start();
    Detail::ProcessImpl& impl() { return *m_impl; }

private:
    std::shared_ptr<Detail::ProcessImpl> m_impl;
};

} // namespace System
