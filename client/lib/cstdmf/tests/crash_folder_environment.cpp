// Every fatal error these tests raise leaves its crash files in a temporary
// folder, never beside the test binary. Death tests that re-run the binary
// find the folder in the environment and share it.

#include "cstdmf/crash_report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr const char* folderVariable = "OV_TEST_CRASH_FOLDER";

class CrashFolderEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (const char* inherited = std::getenv(folderVariable)) {
            CriticalErrorHelper::setCrashFolder(inherited);
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "ov_crashes_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        const std::string path = pattern + "/";
        ::setenv(folderVariable, path.c_str(), 1);
        CriticalErrorHelper::setCrashFolder(path);
    }

    void TearDown() override
    {
        if (folder_.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        ::unsetenv(folderVariable);
    }

private:
    std::filesystem::path folder_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new CrashFolderEnvironment);

} // namespace
