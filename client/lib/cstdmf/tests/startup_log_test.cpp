#include <string>

#include <gtest/gtest.h>

#include "cstdmf/log.h"
#include "cstdmf/python_file_logger.h"
#include "temp_dir.h"

namespace {

// A registration in another unit that logs while static initialisation runs.
const bool loggedDuringStaticInitialisation = [] {
    OV_LOG(Logging::Level::Notice, "App", "Registering factory for {}\n", "model");
    return true;
}();

TEST(StartUpLog, RecordFromAStaticInitialiserReachesTheLogFile)
{
    ASSERT_TRUE(loggedDuringStaticInitialisation);
    ASSERT_NE(PythonFileLogger::cache(), nullptr);
    OVTest::TempDir dir;
    PythonFileLogger::cache()->attachFile({std::nullopt, dir.file("python.log")});
    // The cache is spent on the file: a fresh one takes its place, as at
    // start-up, for the tests that follow.
    PythonFileLogger::resetCache();
    PythonFileLogger::initCache(true);
    const std::string content = OVTest::readFile(dir.file("python.log"));
    EXPECT_NE(content.find("NOTICE: [App] Registering factory for model\n"), std::string::npos) << content;
}

} // namespace
