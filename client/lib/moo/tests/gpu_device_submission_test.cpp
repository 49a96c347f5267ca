#include "moo/gpu_device_submission.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <vector>

#include "cstdmf/error_message.h"
#include "cstdmf/task_manager.h"
#include "cstdmf/tests/scoped_capture.h"
#include "recording_device.h"

namespace {

using Moo::DeviceStartRecord;
using Moo::GPUDeviceSubmission;
using MooTest::RecordingDevice;

constexpr uint64_t MiB = 1024 * 1024;
const DeviceStartRecord nullStart{ari::GraphicsAPI::Null, 0, false, false, 0};

struct alignas(16) Header {
    ari::CommandType type;
};

// A submission whose device records; `device` points at it once created.
struct Rig {
    explicit Rig(bool synchronous)
        : submission(synchronous, [this](const DeviceStartRecord& record) -> std::unique_ptr<ari::device::Interface> {
              if (record.api != ari::GraphicsAPI::Null) {
                  return nullptr;
              }
              auto created = std::make_unique<RecordingDevice>();
              device = created.get();
              return created;
          })
    {
        submission.init(nullStart);
    }

    RecordingDevice* device = nullptr;
    GPUDeviceSubmission submission;
};

TEST(GPUDeviceSubmission, SynchronousModeRunsEverythingAtOnce)
{
    Rig rig(true);
    EXPECT_FALSE(rig.submission.threaded());
    EXPECT_TRUE(rig.submission.onOwnerThread());
    ari::CommandList list(4, 64);
    list.append(Header{ari::CommandType::DrawPrimitive});
    list.append(Header{ari::CommandType::DrawPrimitive});
    rig.submission.submit("frame", list);
    EXPECT_EQ(rig.device->ran().size(), 2u);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.memory.pages.size(), 1u);
    EXPECT_EQ(list.memory.usedBytes(), 0u);
    rig.submission.waitUntilIdle();
    rig.submission.trimFrame(100);
    EXPECT_EQ(rig.submission.retiredListCount(), 0u);

    // An empty list is not submitted at all.
    rig.submission.submit("empty", list);
    EXPECT_EQ(rig.device->labels.size(), 1u);
}

TEST(GPUDeviceSubmission, ThreadedJobsRunInOrderOnTheSubmissionThread)
{
    Rig rig(false);
    ASSERT_TRUE(rig.submission.threaded());
    EXPECT_FALSE(rig.submission.onOwnerThread());
    rig.submission.trimFrame(7);
    // The thread is held until both lists are queued: a list retired before the
    // second submit would be recycled for it, and only one would stay retired.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    rig.submission.addInvokeCallbackJob(
        [released](ari::device::Interface&) {
            released.wait();
            return ari::status::ok;
        },
        "hold");
    ari::CommandList list(4, 256);
    list.append(Header{ari::CommandType::DrawPrimitive});
    rig.submission.submit("first", list);
    EXPECT_TRUE(list.empty());
    list.append(Header{ari::CommandType::ClearRenderTarget});
    rig.submission.submit("second", list);
    release.set_value();
    rig.submission.waitUntilIdle();

    EXPECT_EQ(rig.device->labels, (std::vector<std::string>{"first", "second"}));
    const auto ran = rig.device->ran();
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0].type, ari::CommandType::DrawPrimitive);
    EXPECT_EQ(ran[1].type, ari::CommandType::ClearRenderTarget);
    EXPECT_EQ(rig.device->threadIds[0], rig.submission.ownerThreadId());
    EXPECT_NE(rig.submission.ownerThreadId(), SimpleThread::currentId());
    EXPECT_EQ(rig.submission.retiredStamps(), (std::vector<uint32_t>{7, 7}));
}

TEST(GPUDeviceSubmission, InvokeFromInsideAnInvokeRunsAtOnce)
{
    Rig rig(false);
    std::vector<std::string> order;
    rig.submission.addInvokeCallbackJob(
        [&](ari::device::Interface&) {
            order.push_back("outer start");
            rig.submission.addInvokeCallbackJob(
                [&](ari::device::Interface&) {
                    order.push_back("inner");
                    return ari::status::ok;
                },
                "inner");
            order.push_back("outer end");
            return ari::status::ok;
        },
        "outer");
    rig.submission.waitUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"outer start", "inner", "outer end"}));

    Logging::testing::ScopedCapture capture;
    EXPECT_EQ(rig.submission.invokeAndWait([](ari::device::Interface&) { return ari::status::invalidCall; }, "fails"),
              ari::status::invalidCall);
    const auto errors = capture.matching("Error invoking callback on GPU submission thread: ");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              "Error invoking callback on GPU submission thread: " + ari::errorCodeToString(ari::status::invalidCall));
}

TEST(GPUDeviceSubmission, RetiredListsLiveFiveFramesPastTheirStamp)
{
    Rig rig(false);
    rig.submission.trimFrame(10);
    ari::CommandList list(4, 256);
    list.append(Header{ari::CommandType::DrawPrimitive});
    rig.submission.submit("stamped", list);
    rig.submission.waitUntilIdle();
    for (uint32_t frame = 11; frame <= 15; ++frame) {
        rig.submission.trimFrame(frame);
        rig.submission.waitUntilIdle();
        EXPECT_EQ(rig.submission.retiredListCount(), 1u) << frame;
    }
    rig.submission.trimFrame(16);
    rig.submission.waitUntilIdle();
    EXPECT_EQ(rig.submission.retiredListCount(), 0u);
}

std::vector<uint64_t> pageSizes(const ari::CommandList& list)
{
    std::vector<uint64_t> sizes;
    for (const auto& page : list.memory.pages) {
        sizes.push_back(page.size);
    }
    return sizes;
}

TEST(GPUDeviceSubmission, HandOverReturnsPagesSizedForTheRecorder)
{
    Rig rig(false);
    // 3 MiB recorded over an initial page of 2 MiB: the recorder keeps the
    // large pages it gets back.
    ari::CommandList large(4, 2 * MiB);
    large.allocate(2 * MiB);
    large.allocate(1 * MiB - 64);
    large.append(Header{ari::CommandType::DrawPrimitive});
    ASSERT_EQ(pageSizes(large), (std::vector<uint64_t>{2 * MiB, 4 * MiB}));
    rig.submission.submit("large", large);
    EXPECT_EQ(pageSizes(large), (std::vector<uint64_t>{4 * MiB}));
    EXPECT_EQ(large.memory.initialPageSize, 2 * MiB);

    // 1 MiB recorded although a 4 MiB page exists: one rewound 2 MiB page.
    ari::CommandList small(4, 2 * MiB);
    small.memory.pages.emplace_back(4 * MiB);
    small.allocate(1 * MiB);
    small.append(Header{ari::CommandType::DrawPrimitive});
    rig.submission.waitUntilIdle();
    rig.submission.submit("small", small);
    EXPECT_EQ(pageSizes(small), (std::vector<uint64_t>{2 * MiB}));
    EXPECT_EQ(small.memory.usedBytes(), 0u);
    rig.submission.waitUntilIdle();
    EXPECT_EQ(rig.device->labels, (std::vector<std::string>{"large", "small"}));

    // Once a list of the page size needed has retired it is reused.
    small.append(Header{ari::CommandType::DrawPrimitive});
    rig.submission.submit("again", small);
    rig.submission.waitUntilIdle();
    const size_t retired = rig.submission.retiredListCount();
    small.append(Header{ari::CommandType::DrawPrimitive});
    rig.submission.submit("reused", small);
    rig.submission.waitUntilIdle();
    EXPECT_EQ(rig.submission.retiredListCount(), retired);
}

TEST(GPUDeviceSubmission, FailingCommandsAreReportedAndProcessingGoesOn)
{
    Rig rig(true);
    rig.device->failures[ari::CommandType::DrawPrimitive] = ari::status::deviceRemoved;
    rig.device->failures[ari::CommandType::ClearRenderTarget] = ari::status::invalidCall;
    ari::CommandList list(4, 256);
    list.append(Header{ari::CommandType::DrawPrimitive});
    list.append(Header{ari::CommandType::ClearDepthStencil});
    list.append(Header{ari::CommandType::ClearRenderTarget});
    Logging::testing::ScopedCapture capture;
    rig.submission.submit("frame", list);
    ASSERT_EQ(rig.device->ran().size(), 1u);
    EXPECT_EQ(rig.device->ran()[0].type, ari::CommandType::ClearDepthStencil);

    const auto records = capture.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, Logging::Level::Error);
    EXPECT_EQ(records[0].category, "Other");
    EXPECT_EQ(records[0].text,
              "Critical device error, the device is no longer usable: "
              "ARI command processing experienced an error (" +
                  ari::errorCodeToString(ari::status::deviceRemoved) +
                  ")\nReported error: scripted failure\nCommand type: DrawPrimitive\n\n");
    EXPECT_EQ(records[1].text.rfind("ARI command processing experienced an error (", 0), 0u);
    EXPECT_NE(records[1].text.find("Command type: ClearRenderTarget\n"), std::string::npos);

    Logging::testing::ScopedCapture bare;
    GPUDeviceSubmission::commandProcessingErrorCallback(ari::status::fail, nullptr, nullptr);
    ASSERT_EQ(bare.records().size(), 1u);
    EXPECT_EQ(bare.records()[0].text,
              "ARI command processing experienced an error (An undetermined error occurred)\nReported error: \n\n");
}

TEST(GPUDeviceSubmissionDeathTest, UnsupportedApiEndsTheProcess)
{
    EXPECT_EXIT(
        {
            ErrorMessageHelper::criticalCallback = [](const ErrorMessageHelper&, const char* text) {
                [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
                ::_exit(7);
            };
            GPUDeviceSubmission submission(false);
            submission.init({ari::GraphicsAPI::Direct3D9, 0, false, false, 0});
        },
        ::testing::ExitedWithCode(7), "Unsupported Graphics API: Direct3D9");
}

TEST(GPUDeviceSubmission, StandardDevicesAndTheMainThreadTask)
{
    EXPECT_NE(GPUDeviceSubmission::standardDevice(nullStart), nullptr);
    EXPECT_EQ(GPUDeviceSubmission::standardDevice({ari::GraphicsAPI::Direct3D9, 0, false, false, 0}), nullptr);
    int ran = 0;
    Moo::CustomMainTheadTask task("RT garbage collection", [&] { ++ran; });
    TaskManager manager;
    task.doMainThreadTask(manager);
    EXPECT_EQ(ran, 1);
    EXPECT_STREQ(task.name(), "RT garbage collection");
}

} // namespace
