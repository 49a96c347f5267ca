#include "resmgr/log_file_config.h"

#include <unistd.h>

#include <climits>

#include <gtest/gtest.h>

#include "cstdmf/executable_path.h"
#include "cstdmf/tests/app_log_capture.h"
#include "resmgr/tests/memory_section.h"

namespace PythonFileLogger {
namespace {

using OVTest::MemorySection;

std::string currentDirectory()
{
    char path[PATH_MAX];
    return std::string(::getcwd(path, sizeof(path))) + "/";
}

TEST(LogFileConfigTest, WithoutTheSectionTheDefaultIsLoggedAndUsed)
{
    OVTest::AppLogCapture capture;
    const FileConfig config = fileConfigFromDataSection(MemorySection().section(), ConfigKeys{});
    EXPECT_EQ(config.fileName, OVUtil::getExecutableDirectory() + "profile/python.log");
    ASSERT_TRUE(config.rotation);
    EXPECT_EQ(config.rotation->maxFiles, 2);
    EXPECT_EQ(config.rotation->maxSizeMb, 5);
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, Logging::Level::Notice);
    EXPECT_EQ(records[0].category, "Other");
    EXPECT_EQ(records[0].functionName, "PythonFileLogger::fileConfigFromDataSection");
    EXPECT_EQ(records[0].text, "No section scriptLogger in provided config, use default python.log\n");
}

TEST(LogFileConfigTest, SectionValuesReplaceTheDefaults)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> values;
        std::string fileName;
        int32_t maxFiles;
        int32_t maxSizeMb;
    };
    const std::string exeDir = OVUtil::getExecutableDirectory();
    const Case cases[] = {
        {{{"dirPath", "logs"}}, exeDir + "logs/python.log", 2, 5},
        {{{"fileSizeInMb", "1"}, {"volumesCount", "3"}}, exeDir + "profile/python.log", 3, 1},
        {{{"name", "client.log"}, {"pathBase", "CWD"}}, currentDirectory() + "profile/client.log", 2, 5},
        {{{"dirPath", "a/./b//"}, {"fileSizeInMb", "big"}}, exeDir + "a/b/python.log", 2, 5},
    };
    for (const auto& c : cases) {
        MemorySection root;
        root.set("scriptLogger", "");
        for (const auto& [key, value] : c.values) {
            root.set("scriptLogger/" + key, value);
        }
        const FileConfig config = fileConfigFromDataSection(root.section(), ConfigKeys{});
        EXPECT_EQ(config.fileName, c.fileName);
        ASSERT_TRUE(config.rotation);
        EXPECT_EQ(config.rotation->maxFiles, c.maxFiles);
        EXPECT_EQ(config.rotation->maxSizeMb, c.maxSizeMb);
    }
}

TEST(LogFileConfigTest, SectionOwnValueNamesTheFile)
{
    MemorySection root;
    root.set("logging", "/var/tmp/../log/client.log");
    root.set("logging/pathBase", "EXE_PATH");
    ConfigKeys keys;
    keys.section = "logging";
    EXPECT_EQ(fileConfigFromDataSection(root.section(), keys).fileName, "/var/log/client.log");
}

TEST(LogFileConfigTest, MadeFromANameBesideTheExecutable)
{
    const FileConfig rotating = makeFileConfig("logs/app", true);
    EXPECT_EQ(rotating.fileName, OVUtil::getExecutableDirectory() + "logs/app.log");
    ASSERT_TRUE(rotating.rotation);
    EXPECT_EQ(rotating.rotation->maxFiles, 2);
    EXPECT_EQ(rotating.rotation->maxSizeMb, 5);

    const FileConfig stamped = makeFileConfig("logs/app", false);
    EXPECT_FALSE(stamped.rotation);
    const std::string prefix = OVUtil::getExecutableDirectory() + "logs/app-";
    EXPECT_EQ(stamped.fileName.rfind(prefix, 0), 0u);
    EXPECT_EQ(stamped.fileName.size(), prefix.size() + std::string("2024-11-26_10-29-38.log").size());
}

} // namespace
} // namespace PythonFileLogger
