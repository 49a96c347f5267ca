// The fake game center as a process of its own, for the tests that need a
// second process: it holds an application mutex, sets a command's
// cancellation event, or serves the pipe (optionally as another user).
// Prints "ready" once it is in place.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "fake_game_center.h"
#include "kpz_api/app_mutex.h"

namespace {

std::u16string wide(const char* text)
{
    return std::u16string(text, text + std::strlen(text));
}

void ready()
{
    std::printf("ready\n");
    std::fflush(stdout);
}

// Returns when the parent closes our stdin (or kills us).
void waitForParent()
{
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "hold-mutex") == 0) {
        const std::u16string name = wide(argv[2]);
        const auto mutex = Ipc::AppMutex::create(name.c_str());
        ready();
        waitForParent();
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "set-flag") == 0) {
        return FakeGameCenter::setCancelFlag(wide(argv[2])) ? 0 : 1;
    }
    if (argc >= 2 && std::strcmp(argv[1], "serve-echo") == 0) {
        const uid_t uid = argc == 3 ? static_cast<uid_t>(std::atoi(argv[2])) : ::geteuid();
        FakeGameCenter center(FakeGameCenter::echo, [uid] {
            if (uid != ::geteuid() && (::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0)) {
                std::perror("setresuid");
                std::exit(3);
            }
        });
        ready();
        waitForParent();
        return 0;
    }
    std::fprintf(stderr, "usage: fake_game_center hold-mutex NAME | set-flag ID | serve-echo [UID]\n");
    return 2;
}
