#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cstdmf/background_file_writer.h"
#include "cstdmf/memory_istream.h"
#include "cstdmf/task_manager.h"
#include "gate_task.h"
#include "scoped_capture.h"

namespace {

namespace fs = std::filesystem;

struct Recorder : BackgroundFileWriterListener {
    void onBackgroundFileWritingError(IBackgroundFileWriter& writer) override
    {
        events.push_back("error: " + writer.errorString());
    }
    void onBackgroundFileWritingComplete(IBackgroundFileWriter&, int32_t position, int32_t tag) override
    {
        events.push_back("done " + std::to_string(tag) + " at " + std::to_string(position));
    }
    std::vector<std::string> events;
};

class BackgroundFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("bfw_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        manager.startThreads("FileIO", 1);
    }
    void TearDown() override
    {
        manager.shutDown();
        fs::remove_all(dir);
    }

    SmartPointer<BackgroundFileWriter> makeWriter(const std::string& path, bool overwrite, bool expectOpen = true)
    {
        SmartPointer<BackgroundFileWriter> writer(new BackgroundFileWriter(manager));
        writer->setListener(&recorder);
        EXPECT_EQ(writer->initWithPath(new BackgroundFilePath(path), overwrite), expectOpen);
        return writer;
    }
    static void add(BackgroundFileWriter& writer, const std::string& text, int32_t tag)
    {
        MemoryIStream stream(text.data(), int32_t(text.size()));
        writer.addData(stream, tag);
        EXPECT_EQ(stream.remainingLength(), 0);
    }
    // One frame: let the worker finish, then complete on this thread.
    void frame()
    {
        manager.waitForBackgroundTasks();
        manager.tick();
    }
    static std::string contents(const fs::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    fs::path dir;
    TaskManager manager;
    Recorder recorder;
};

TEST_F(BackgroundFileWriterTest, RequestsCompleteInOrderInSeparateBatches)
{
    const fs::path path = dir / "replay.bin";
    auto writer = makeWriter(path, false);
    add(*writer, "first", 1);  // starts a batch at once
    add(*writer, "second", 2); // waits for the next one
    frame();
    EXPECT_EQ(recorder.events, std::vector<std::string>{"done 1 at 0"});
    frame();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"done 1 at 0", "done 2 at 5"}));
    EXPECT_EQ(contents(path), "firstsecond");
    EXPECT_FALSE(writer->hasFailed());
    writer->close();
}

TEST_F(BackgroundFileWriterTest, SeekPatchesTheFileAndReportsWhereTheFileWas)
{
    const fs::path path = dir / "patched.bin";
    auto writer = makeWriter(path, false);
    add(*writer, "hello", 1);
    writer->seek(0, SEEK_SET, 2);
    add(*writer, "J", 3);
    writer->chmod(0644, 4);
    add(*writer, "", 5);
    Logging::testing::ScopedCapture capture;
    frame();
    frame();
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"done 1 at 0", "done 2 at 5", "done 3 at 0", "done 4 at 1", "done 5 at 1"}));
    EXPECT_EQ(contents(path), "Jello");
    EXPECT_EQ(
        capture
            .matching("BackgroundFileWriterTask::doBackgroundChmod: Not supported (path = \"" + path.string() + "\")\n")
            .size(),
        1u);
}

TEST_F(BackgroundFileWriterTest, ExistingFileIsLeftUntouchedWithoutLeaveToOverwrite)
{
    const fs::path path = dir / "kept.bin";
    std::ofstream(path) << "precious";
    Logging::testing::ScopedCapture capture;
    auto writer = makeWriter(path, false, false);
    EXPECT_EQ(contents(path), "precious");
    EXPECT_EQ(writer->errorString(), "File exists");
    EXPECT_FALSE(writer->hasFailed());
    EXPECT_EQ(capture.matching("Failed to write \"" + path.string() + "\", file already exists.\n").size(), 1u);
    EXPECT_EQ(capture
                  .matching("BackgroundFileWriter::initWithPath: Failed to open file for writing: " + path.string() +
                            " (shouldOverwrite: FALSE, shouldTruncate: TRUE)\n")
                  .size(),
              1u);

    auto overwriting = makeWriter(path, true);
    EXPECT_EQ(contents(path), "");
}

TEST_F(BackgroundFileWriterTest, FailingBatchGivesOneErrorAndNoCompletions)
{
    // Writes to /dev/full are taken into the stream's buffer and fail when
    // the batch flushes.
    Logging::testing::ScopedCapture capture;
    auto writer = makeWriter("/dev/full", true);
    add(*writer, "data", 1);
    writer->seek(0, SEEK_SET, 2);
    frame();
    EXPECT_EQ(recorder.events, std::vector<std::string>{"error: No space left on device"});
    EXPECT_TRUE(writer->hasFailed());
    EXPECT_EQ(capture.matching("BackgroundFileWriter::onBgTaskComplete: Got failure: No space left on device\n").size(),
              1u);

    const std::string later = "later";
    MemoryIStream stream(later.data(), int32_t(later.size()));
    writer->addData(stream, 3);
    EXPECT_EQ(stream.remainingLength(), 0);
    frame();
    EXPECT_EQ(recorder.events.size(), 1u);
}

TEST_F(BackgroundFileWriterTest, RequestWhileTheManagerIsStoppingIsReportedAsFailed)
{
    const fs::path path = dir / "late.bin";
    auto writer = makeWriter(path, false);
    manager.shutDown();
    Logging::testing::ScopedCapture capture;
    add(*writer, "lost", 1);
    EXPECT_TRUE(writer->hasFailed());
    EXPECT_EQ(recorder.events, std::vector<std::string>{"error: Operation canceled"});
    EXPECT_TRUE(capture.matching("Still have").empty());
}

// stopAll drops a batch in flight: queued (discarded) or run (its
// main-thread half refused). The writer hears of it as a failure at its next
// call instead of waiting for good.
TEST_F(BackgroundFileWriterTest, BatchDroppedByStopAllIsReportedAsFailed)
{
    for (const bool discardPending : {true, false}) {
        SCOPED_TRACE(discardPending ? "discarded" : "main-thread half refused");
        recorder.events.clear();
        TaskManager stopping;
        stopping.startThreads("FileIO", 1);
        SmartPointer<GateTask> gate(new GateTask);
        stopping.addBackgroundTask(gate, 128);
        while (!gate->entered)
            std::this_thread::yield();
        SmartPointer<BackgroundFileWriter> writer(new BackgroundFileWriter(stopping));
        writer->setListener(&recorder);
        ASSERT_TRUE(writer->initWithPath(new BackgroundFilePath((dir / "dropped.bin").string()), true));
        add(*writer, "first", 1); // queued behind the gate
        std::thread opener([&] {
            while (stopping.acceptsTasks())
                std::this_thread::yield();
            gate->open = true;
        });
        stopping.stopAll(discardPending, true);
        opener.join();
        stopping.tick();
        EXPECT_TRUE(recorder.events.empty());

        Logging::testing::ScopedCapture capture;
        add(*writer, "second", 2);
        EXPECT_TRUE(writer->hasFailed());
        EXPECT_EQ(recorder.events, std::vector<std::string>{"error: Operation canceled"});
        writer->seek(0, SEEK_SET, 3);
        EXPECT_EQ(recorder.events.size(), 1u);
        EXPECT_EQ(capture.matching("Got failure: Operation canceled").size(), 1u);
        EXPECT_TRUE(capture.matching("Still have").empty());
    }
}

TEST_F(BackgroundFileWriterTest, RequestsBeforeAnOpenNeverRunAndTheirDataIsReported)
{
    Logging::testing::ScopedCapture capture;
    {
        SmartPointer<BackgroundFileWriter> writer(new BackgroundFileWriter(manager));
        add(*writer, "orphan", 1);
        frame();
    }
    EXPECT_EQ(capture
                  .matching("BackgroundFileWriter::~BackgroundFileWriter: Still have 6 bytes of buffered write "
                            "data for \"\"\n")
                  .size(),
              1u);
}

TEST_F(BackgroundFileWriterTest, WriterOutlivesItsOwnerUntilTheBatchCompletes)
{
    const fs::path path = dir / "orphaned.bin";
    {
        auto writer = makeWriter(path, false);
        add(*writer, "payload", 7);
    }
    frame();
    EXPECT_EQ(recorder.events, std::vector<std::string>{"done 7 at 0"});
    EXPECT_EQ(contents(path), "payload");
}

} // namespace
