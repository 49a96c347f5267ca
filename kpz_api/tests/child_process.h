#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

// The fake game center's executable, started with the tests' environment;
// its stdin is a pipe whose closing tells it to end.
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> args)
    {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        args.insert(args.begin(), FAKE_GAME_CENTER_EXE);
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_stdin = in[1];
        m_stdout = out[0];
    }
    ~ChildProcess()
    {
        if (m_stdin >= 0) {
            ::close(m_stdin);
        }
        wait();
        if (m_stdout >= 0) {
            ::close(m_stdout);
        }
    }

    // Reads the child's first line: "ready" once it is in place.
    std::string firstLine()
    {
        std::string line;
        char c;
        while (::read(m_stdout, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }
    void kill(int signal) { ::kill(m_pid, signal); }
    int wait()
    {
        if (m_pid <= 0) {
            return m_status;
        }
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return m_status;
    }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    int m_status = -1;
};
