#include "moo/frame_capture.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "cstdmf/bg_task_manager.h"
#include "cstdmf/tests/app_log_capture.h"
#include "fake_renderdoc/fake_renderdoc.h"
#include "win32/library.h"

namespace {

namespace fs = std::filesystem;

class FrameCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("frame_capture_test_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fake = dlopen(FAKE_RENDERDOC_DIR "/librenderdoc.so", RTLD_NOW);
        ASSERT_NE(fake, nullptr) << dlerror();
        record = reinterpret_cast<FakeRenderDocRecordFunction>(dlsym(fake, "fakeRenderDocRecord"))();
        *record = FakeRenderDocRecord{};
        win32::testing::setLibraryDirectory(FAKE_RENDERDOC_DIR);
        BgTaskManager::init();
    }

    void TearDown() override
    {
        OV::RenderDoc::shutdown();
        BgTaskManager::fini();
        win32::testing::setLibraryDirectory({});
        dlclose(fake);
        fs::remove_all(folder);
    }

    static void tick() { BgTaskManager::instance()->tick(); }

    fs::path folder;
    void* fake = nullptr;
    FakeRenderDocRecord* record = nullptr;
};

TEST_F(FrameCaptureTest, WithoutTheLibraryNothingHappensSilently)
{
    win32::testing::setLibraryDirectory(folder.string());
    OVTest::AppLogCapture log;
    EXPECT_FALSE(OV::RenderDoc::init((folder / "captures").string()));
    EXPECT_FALSE(OV::RenderDoc::attached());
    EXPECT_FALSE(OV::RenderDoc::handleKey(OV::RenderDoc::kCaptureKey, 0) && OV::RenderDoc::attached());
    EXPECT_TRUE(log.records().empty());
    EXPECT_FALSE(fs::exists(folder / "captures"));
}

TEST_F(FrameCaptureTest, CaptureKeyCapturesAndOpensTheReplayProgramOnce)
{
    OVTest::AppLogCapture log;
    const fs::path captures = folder / "captures";
    ASSERT_TRUE(OV::RenderDoc::init(folder.string() + "\\captures\\"));
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].text, "Renderdoc library found and initialized\n");
    EXPECT_EQ(log.records()[0].level, Logging::Level::Info);
    EXPECT_EQ(record->apiVersionAsked, 10401);
    EXPECT_EQ(record->keyCalls, 2);
    EXPECT_EQ(record->maskCalls, 1);
    EXPECT_FALSE(OV::RenderDoc::init(captures.string())) << "already attached";

    EXPECT_FALSE(OV::RenderDoc::handleKey(87, 0));
    EXPECT_FALSE(OV::RenderDoc::handleKey(OV::RenderDoc::kCaptureKey, -1));
    EXPECT_TRUE(OV::RenderDoc::handleKey(OV::RenderDoc::kCaptureKey, 0));
    record->present();
    ASSERT_EQ(record->captures.size(), 1u);
    EXPECT_EQ(record->pathTemplate, captures.string() + "/multiframe");
    EXPECT_TRUE(fs::is_directory(captures));

    record->launchedProcessId = getpid();
    for (int pass = 0; pass < 5; ++pass) {
        tick();
    }
    EXPECT_TRUE(record->launches.empty());
    tick();
    ASSERT_EQ(record->launches.size(), 1u);
    EXPECT_EQ(record->launches[0], captures.string() + "/multiframe_frame0.rdc");

    // The replay program still runs: a second capture opens nothing.
    EXPECT_TRUE(OV::RenderDoc::handleKey(OV::RenderDoc::kCaptureKey, 0));
    record->present();
    for (int pass = 0; pass < 8; ++pass) {
        tick();
    }
    EXPECT_EQ(record->captures.size(), 2u);
    EXPECT_EQ(record->launches.size(), 1u);

    EXPECT_FALSE(OV::RenderDoc::capturePath(7).has_value());
    OV::RenderDoc::shutdown();
    EXPECT_EQ(record->shutdowns, 1);
}

TEST_F(FrameCaptureTest, RefusedVersionKeepsTheRecordAndStaysSilent)
{
    record->refuseVersion = true;
    OVTest::AppLogCapture log;
    EXPECT_FALSE(OV::RenderDoc::init(folder.string()));
    EXPECT_FALSE(OV::RenderDoc::init(folder.string()));
    EXPECT_EQ(record->apiVersionAsked, 10401);
    EXPECT_TRUE(log.records().empty());
    EXPECT_FALSE(OV::RenderDoc::attached());
    OV::RenderDoc::captureFrame();
    EXPECT_EQ(record->pendingFrames, 0u);
}

TEST_F(FrameCaptureTest, FolderThatCannotBeCreatedIsLoggedAndNothingIsCaptured)
{
    std::ofstream(folder / "file") << "x";
    ASSERT_TRUE(OV::RenderDoc::init((folder / "file" / "captures").string()));
    OVTest::AppLogCapture log;
    OV::RenderDoc::captureFrame();
    EXPECT_EQ(record->pendingFrames, 0u);
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].level, Logging::Level::Error);
}

TEST_F(FrameCaptureTest, FolderThatCannotBeMadeAbsoluteFailsInit)
{
    const fs::path before = fs::current_path();
    const fs::path gone = folder / "gone";
    fs::create_directories(gone);
    fs::current_path(gone);
    fs::remove(gone);
    OVTest::AppLogCapture log;
    const bool attached = OV::RenderDoc::init("relative");
    fs::current_path(before);
    EXPECT_FALSE(attached);
    EXPECT_FALSE(OV::RenderDoc::attached());
    ASSERT_EQ(log.records().size(), 2u);
    EXPECT_EQ(log.records()[1].level, Logging::Level::Error);
    EXPECT_EQ(record->shutdowns, 1) << "the tool's hooks are removed again";
}

TEST(ProcessAliveTest, OnlyRunningProcessesAreAlive)
{
    EXPECT_FALSE(OV::isProcessAlive(-1));
    EXPECT_FALSE(OV::isProcessAlive(0));
    EXPECT_TRUE(OV::isProcessAlive(getpid()));
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(OV::isProcessAlive(child));
}

} // namespace
