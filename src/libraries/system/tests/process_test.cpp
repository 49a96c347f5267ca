#include "system/process.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "system/command_line.h"
#include "system/known_paths.h"

namespace System {
namespace {

using namespace std::chrono_literals;

TEST(ProcessTest, ExitCodeArrivesOnceThroughTheFuture)
{
    Process quick(u"/bin/sh");
    quick.impl().arguments = u"-c \"exit 7\"";
    auto future = quick.start();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(future.get(), 7);
    EXPECT_EQ(quick.impl().exitCode(), 7);

    Process slower(u"/bin/sh");
    slower.impl().arguments = u"-c \"sleep 0.1; exit 3\"";
    auto later = slower.start();
    EXPECT_EQ(slower.impl().exitCode(), 259);
    EXPECT_EQ(later.get(), 3);
}

TEST(ProcessTest, EmptyPathAndMissingProgramsFail)
{
    try {
        Process none(u"");
        ADD_FAILURE() << "empty path accepted";
    } catch (const Process::Errors::Failed& e) {
        EXPECT_EQ(e.name(), "Error.System.Process.Failed");
        EXPECT_STREQ(e.what(), "[Error.System.Process.Failed] Unable to start process: exePath is empty: ");
    }
    Process missing(u"/no/such/program");
    try {
        missing.start();
        ADD_FAILURE() << "missing program started";
    } catch (const Err::Error& e) {
        EXPECT_EQ(e.name(), "Error.System.FileNotFound");
    }
    if (!isAppRunningInAdminMode()) {
        Process elevated(u"/bin/true");
        elevated.impl().runElevated = true;
        EXPECT_THROW(elevated.start(), Err::SpecificSystemError<Err::System::ElevationRequired_t>);
    }
}

TEST(ProcessTest, CommandLineIsTheQuotedPathAndTheArgumentsVerbatim)
{
    Process program(u"/opt/gc/kpz.exe");
    EXPECT_EQ(program.impl().commandLine(), u"\"/opt/gc/kpz.exe\"");
    program.impl().arguments = u"--target-game-folder \"/g/a b\"";
    EXPECT_EQ(program.impl().commandLine(), u"\"/opt/gc/kpz.exe\" --target-game-folder \"/g/a b\"");
}

TEST(ProcessTest, WorkingFolderIsTheCallersUnlessGiven)
{
    char pattern[] = "/tmp/process-test-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    const std::string out = folder + "/where";
    Process here(u"/bin/sh");
    here.impl().arguments = u"-c \"pwd > " + std::u16string(out.begin(), out.end()) + u"\"";
    EXPECT_EQ(here.start().get(), 0);
    std::string seen;
    std::getline(std::ifstream(out), seen);
    EXPECT_EQ(seen, std::filesystem::current_path().string());

    Process there(u"/bin/sh");
    there.impl().arguments = u"-c \"pwd > where\"";
    there.impl().workingDirectory = std::u16string(folder.begin(), folder.end());
    EXPECT_EQ(there.start().get(), 0);
    std::getline(std::ifstream(out), seen);
    EXPECT_EQ(std::filesystem::canonical(seen), std::filesystem::canonical(folder));
    std::filesystem::remove_all(folder);
}

TEST(CommandLineTest, SplitsByTheWindowsRules)
{
    struct Case {
        std::u16string line;
        std::vector<std::u16string> args;
    };
    const Case cases[] = {
        {u"\"C:\\Program Files\\a.exe\" x y", {u"C:\\Program Files\\a.exe", u"x", u"y"}},
        {u"prog \"a b\" c\\d \"e\\\"f\" g\\\\\"h i\"", {u"prog", u"a b", u"c\\d", u"e\"f", u"g\\h i"}},
        {u"prog \"a\"\"b\"", {u"prog", u"a\"b"}},
        {u"prog   ", {u"prog"}},
        {u"prog,KPZApiMain --propose-zuc-install 110", {u"prog,KPZApiMain", u"--propose-zuc-install", u"110"}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitCommandLine(c.line), c.args);
    }
}

TEST(KnownPathsTest, FoldersOfThisPlatform)
{
    using namespace Env::KnownPaths;
    ::setenv("ProgramData", "/srv/data/", 1);
    EXPECT_EQ(programDataFolder().text(), u"/srv/data");
    ::unsetenv("ProgramData");
    EXPECT_EQ(programDataFolder().text(), u"/var/lib");
    const std::string self = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    EXPECT_EQ(systemFolder().text(), std::u16string(self.begin(), self.end()));
    try {
        getKnownFolderPath(FolderId::Desktop);
        ADD_FAILURE() << "desktop resolved";
    } catch (const Env::KnownPaths::Errors::Failed& e) {
        EXPECT_EQ(
            std::string(e.what()).rfind("[Error.KnownPaths.Failed] Failed to get known folder for FOLDERID_Desktop", 0),
            0u);
    }
}

} // namespace
} // namespace System
