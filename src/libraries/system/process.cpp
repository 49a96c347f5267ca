#include "system/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "system/command_line.h"
#include "system/text.h"
#include "winerror/win_error.h"

extern char** environ;

namespace System {

namespace {

constexpr int32_t kStillActive = 259;

std::string nativePath(const std::u16string& text)
{
    std::string path = Err::toUtf8(text);
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return path;
}

// Waits for the child and reaps it; the object learns of the exit only when
// it still exists.
void watch(pid_t pid, std::weak_ptr<Detail::ProcessImpl> object, void (Detail::ProcessImpl::*onExited)(int32_t))
{
    int status = 0;
    pid_t rc;
    do {
        rc = ::waitpid(pid, &status, 0);
    } while (rc < 0 && errno == EINTR);
    int32_t code = 0; // an exit code that cannot be read counts as 0
    if (rc == pid) {
        code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 0;
    }
    if (const auto alive = object.lock()) {
        ((*alive).*onExited)(code);
    }
}

} // namespace

bool isAppRunningInAdminMode()
{
    return ::geteuid() == 0;
}

namespace Detail {

std::shared_ptr<ProcessImpl> ProcessImpl::create(std::u16string exePath)
{
    std::shared_ptr<ProcessImpl> impl(new ProcessImpl());
    impl->m_self = impl;
    impl->exePath = std::move(exePath);
    return impl;
}

ProcessImpl::~ProcessImpl() = default;

std::u16string ProcessImpl::commandLine() const
{
    std::u16string line;
    if (!exePath.empty()) {
        line = u"\"" + exePath + u"\"";
    }
    if (!arguments.empty()) {
        if (!line.empty()) {
            line += u' ';
        }
        line += arguments;
    }
    return line;
}

void ProcessImpl::start(std::function<void(int32_t)> onExit)
{
    std::lock_guard lock(m_mutex);
    m_onExit = std::move(onExit);
    if (runElevated && !isAppRunningInAdminMode()) {
        // No elevation prompt exists here; nothing asks for one.
        const ComScope com;
        Err::makeSystemError(740, "")->raise();
    }
    std::vector<std::string> args;
    for (const std::u16string& arg : splitCommandLine(commandLine())) {
        args.push_back(Err::toUtf8(arg));
    }
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingDirectory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, nativePath(workingDirectory).c_str());
    }
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, nativePath(exePath).c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        Err::makeSystemError(WinError::fromErrno(error), "")->raise();
    }
    m_exitCode.store(kStillActive);
    std::thread(watch, pid, m_self, &ProcessImpl::onExited).detach();
}

void ProcessImpl::onExited(int32_t code)
{
    m_exitCode.store(code);
    std::function<void(int32_t)> onExit;
    {
        std::lock_guard lock(m_mutex); // a start still registering finishes first
        onExit = std::move(m_onExit);
    }
    if (onExit) {
        onExit(code);
    }
}

} // namespace Detail

Process::Process(std::u16string exePath)
{
    if (exePath.empty()) {
        throw Errors::Failed("Unable to start process: exePath is empty");
    }
    m_impl = Detail::ProcessImpl::create(std::move(exePath));
}

std::future<int32_t> Process::start()
{
    auto promise = std::make_shared<std::promise<int32_t>>();
    std::future<int32_t> future = promise->get_future();
    m_impl->start([promise](int32_t code) { promise->set_value(code); });
    return future;
}

} // namespace System
