#include "cstdmf/process_command_line.h"

#include "zuCore/command_line.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Arguments that only survive the trip with the right quoting.
const std::vector<std::string> trickyArguments = {
    "a b", "q\"uote", "trail\\", "", "\\\\\"x", "caf\xC3\xA9", "\t", "--res=x;y",
};
constexpr const char* ChildMark = "OV_COMMAND_LINE_CHILD";

// In the child: the split command line must give back every argument the
// parent passed, after gtest's own two.
int checkOwnCommandLine()
{
    ZU::CommandLineArgs args;
    args.reset(OVUtil::commandLine());
    if (args.argc() != static_cast<int>(3 + trickyArguments.size()))
        return 2;
    for (std::size_t i = 0; i < trickyArguments.size(); ++i)
        if (args.argv()[3 + i] != trickyArguments[i])
            return 3;
    return 0;
}

TEST(ProcessCommandLine, SplitsBackIntoTheProcessArguments)
{
    if (std::getenv(ChildMark) != nullptr)
        std::_Exit(checkOwnCommandLine());

    std::vector<std::string> childArgs = {
        "/proc/self/exe", "--gtest_filter=ProcessCommandLine.SplitsBackIntoTheProcessArguments", "--gtest_brief=1"};
    childArgs.insert(childArgs.end(), trickyArguments.begin(), trickyArguments.end());
    std::vector<char*> argv;
    for (std::string& arg : childArgs)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv(ChildMark, "1", 1);
        execv("/proc/self/exe", argv.data());
        std::_Exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
