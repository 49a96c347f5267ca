#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

#include "cstdmf/error_message.h"
#include "cstdmf/tests/scoped_capture.h"
#include "moo/graphics_setting.h"
#include "moo/render_context.h"
#include "recording_device.h"
#include "resmgr/xml_section.h"
#include "windowing/tests/window_fixture.h"

namespace {

using Moo::DeviceStartRecord;
using Moo::RenderContext;
using MooTest::RecordingDevice;
using OV::Windowing::WindowMode;

constexpr ari::OpStatus deviceLost = static_cast<ari::OpStatus>(0x88760868u);

// A render context on a recording device for the fixture's window, made as
// the shell makes it, with or without the submission thread.
struct Rig {
    Rig(bool synchronous, OV::Windowing::WindowController& controller)
        : controller(controller),
          context(synchronous, [this](const DeviceStartRecord& record) -> std::unique_ptr<ari::device::Interface> {
              started.push_back(record);
              auto created = std::make_unique<RecordingDevice>();
              device = created.get();
              if (configure) {
                  configure(*created);
              }
              return created;
          })
    {
        controller.monitorTracker().monitors().clear();
        RenderContext::setInstance(&context);
    }
    ~Rig() { RenderContext::setInstance(nullptr); }

    bool init(ari::GraphicsAPI api = ari::GraphicsAPI::Null) { return context.init(api, controller, nullptr); }
    bool createDevice(WindowMode mode = WindowMode::WINDOWED)
    {
        const ari::AdapterDisplayMode& first = device->adapterInfo(0)->modes[0];
        OV::Windowing::DisplayMode displayMode{first.width, first.height, first.refreshRate, first.format};
        return context.createDevice(0, displayMode, mode);
    }
    Moo::SwapChain& swapChain() { return *context.swapChain; }

    OV::Windowing::WindowController& controller;
    std::function<void(RecordingDevice&)> configure; // applied to the device as it is made
    std::vector<DeviceStartRecord> started;
    RecordingDevice* device = nullptr;
    RenderContext context;
};

class RenderContextStartup : public OV::Windowing::testing::WindowFixture, public ::testing::WithParamInterface<bool> {
protected:
    Rig& rig()
    {
        if (!rig_) {
            rig_ = std::make_unique<Rig>(GetParam(), *controller);
        }
        return *rig_;
    }
    void TearDown() override
    {
        rig_.reset();
        WindowFixture::TearDown();
    }

    // Device callbacks that count what they were told.
    struct Counting : Moo::DeviceCallback {
        void deleteManagedObjects() override { ++managedDeletes; }
        void createManagedObjects() override { ++managedCreates; }
        int managedDeletes = 0;
        int managedCreates = 0;
    };

private:
    std::unique_ptr<Rig> rig_;
};

INSTANTIATE_TEST_SUITE_P(Submission, RenderContextStartup, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Inline" : "Threaded"; });

TEST_P(RenderContextStartup, InitStartsTheNullDeviceOnceWithItsMonitorAndSwapChain)
{
    Logging::testing::ScopedCapture capture;
    ASSERT_TRUE(rig().init());
    EXPECT_EQ(capture.matching("Using graphics API: ")[0].text, "Using graphics API: Null render device\n");
    ASSERT_EQ(rig().started.size(), 1u);
    EXPECT_EQ(rig().started[0], (DeviceStartRecord{ari::GraphicsAPI::Null, 0, false, false, 0}));
    EXPECT_TRUE(rig().context.initialised);
    ASSERT_EQ(controller->monitorTracker().monitorCount(), 1);
    EXPECT_EQ(controller->monitorTracker().monitor(0).monitor, (ari::Rect{0, 0, 640, 480}));
    EXPECT_EQ(controller->swapChain(), rig().context.swapChain.get());
    EXPECT_EQ(controller->deviceApi(), 1) << "the API-selected event reached the controller";
    EXPECT_NE(rig().context.fullscreenQuad, nullptr);
    EXPECT_NE(rig().context.effectInterface, nullptr);
    EXPECT_TRUE(ResIL::isInitialised());
    EXPECT_EQ(ResIL::integerOption(0x603), 0x602);

    // A second init builds nothing.
    EXPECT_TRUE(rig().init());
    EXPECT_EQ(rig().started.size(), 1u);
    EXPECT_EQ(controller->monitorTracker().monitorCount(), 1);

    // A display change rereads the records from the device.
    controller->monitorTracker().monitor(0).monitor = {1, 2, 3, 4};
    window->displayChangeEvent.raise(*window, 0);
    EXPECT_EQ(controller->monitorTracker().monitor(0).monitor, (ari::Rect{0, 0, 640, 480}));
}

TEST_P(RenderContextStartup, InitRefusesDirect3D9AfterMakingTheQuad)
{
    Logging::testing::ScopedCapture capture;
    EXPECT_FALSE(rig().init(ari::GraphicsAPI::Direct3D9));
    EXPECT_EQ(capture.matching("Moo::RenderContext::init(): Unsupported Graphics API\n").size(), 1u);
    EXPECT_NE(rig().context.fullscreenQuad, nullptr);
    EXPECT_FALSE(rig().context.initialised);
    EXPECT_TRUE(rig().started.empty());
    EXPECT_FALSE(rig().context.createDevice(0, {}, WindowMode::WINDOWED)) << "no device interface to create one on";
}

TEST_P(RenderContextStartup, InitWithoutOutputsBuildsEverythingButStaysUninitialised)
{
    {
        Rig empty(GetParam(), *controller);
        empty.configure = [](RecordingDevice& device) { device.adapters = 0; };
        Logging::testing::ScopedCapture capture;
        EXPECT_FALSE(empty.init());
        EXPECT_EQ(capture.matching("Moo::RenderContext::init(): No hardware rasterisation devices found.\n").size(),
                  1u);
        EXPECT_FALSE(empty.context.initialised);
        EXPECT_NE(empty.context.effectInterface, nullptr);
        EXPECT_NE(empty.context.ringVertexBuffer, nullptr);
        EXPECT_EQ(controller->swapChain(), empty.context.swapChain.get());
    }
    EXPECT_EQ(controller->swapChain(), nullptr) << "the controller never points at a destroyed swap chain";
}

TEST_P(RenderContextStartup, CreateDeviceBuildsTheDeviceOnce)
{
    ASSERT_TRUE(rig().init());
    Logging::testing::ScopedCapture capture;
    ASSERT_TRUE(rig().createDevice());
    EXPECT_EQ(capture.matching("available video memory after create")[0].text,
              "RenderContext::createDevice - available video memory after create: 0MB\n");
    EXPECT_EQ(capture.matching("The 'MSAA_MODE' label not found in GraphicsSetting\n").size(), 1u);
    EXPECT_EQ(capture.matching("The 'TEXTURE_FILTERING' label not found in GraphicsSetting\n").size(), 1u);
    const auto running = capture.matching("Game is running on ");
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].text, "Game is running on \n");
    EXPECT_EQ(running[0].level, Logging::Level::Notice);
    EXPECT_EQ(rig().context.deviceGeneration, 3);
    EXPECT_EQ(rig().context.maxAnisotropy, 16);
    EXPECT_TRUE(rig().context.deviceReady());
    EXPECT_NE(rig().context.renderCommandContext, nullptr);
    EXPECT_EQ(rig().swapChain().width(), 1280u);
    EXPECT_EQ(rig().swapChain().height(), 720u);
    EXPECT_NE(rig().swapChain().backBuffer.view, nullptr);
    EXPECT_NE(rig().swapChain().depthBuffer.view, nullptr);
    EXPECT_EQ(rig().swapChain().depthStencilFormat, ari::TextureFormat::D24S8);
    EXPECT_EQ(rig().swapChain().displayModeCount(), 1u);
    EXPECT_NEAR(rig().context.camera.aspect, 1280.f / 720.f, 1e-6f);
    EXPECT_EQ(win32::ShowCursor(1), 0) << "the system cursor was hidden once";
    EXPECT_TRUE(rig().context.supportsFormatUsage(ari::TextureFormat::A8R8G8B8, ari::bind::renderTarget));

    EXPECT_EQ(rig().context.ringVertexBuffer->frameSize, 0x20000u);
    EXPECT_EQ(rig().context.ringIndexBuffer->frameSize, 1024u);

    EXPECT_FALSE(rig().createDevice()) << "a device exists";

    rig().context.releaseUnmanaged(true);
    EXPECT_EQ(rig().context.ringVertexBuffer->frameSize, 0u);
    EXPECT_EQ(rig().context.identityBuffer, nullptr);
}

TEST_P(RenderContextStartup, AFailedDeviceCreationIsReportedAndLeavesNoDevice)
{
    ASSERT_TRUE(rig().init());
    rig().device->resetStatuses = {ari::status::fail};
    Logging::testing::ScopedCapture capture;
    EXPECT_FALSE(rig().createDevice());
    EXPECT_EQ(capture.matching("Moo::RenderContext::createDevice: Unable to create device")[0].level,
              Logging::Level::Warning);
    EXPECT_EQ(rig().context.maxAnisotropy, 0);
    EXPECT_EQ(rig().context.deviceGeneration, 0);
    EXPECT_EQ(rig().context.renderCommandContext, nullptr);
}

TEST_P(RenderContextStartup, AnOrdinaryResetKeepsManagedObjectsAndAStaleModeKeepsTheMode)
{
    ASSERT_TRUE(rig().init());
    ASSERT_TRUE(rig().createDevice());
    Counting callback;
    const OV::Windowing::DisplayMode before = rig().swapChain().displayMode;
    OV::Windowing::DisplayMode stale = before;
    stale.width = 1920;
    stale.height = 1080;
    stale.modeIndex = 7;
    Logging::testing::ScopedCapture capture;
    ASSERT_TRUE(rig().context.resetDevice(stale, WindowMode::WINDOWED, false));
    EXPECT_EQ(rig().swapChain().displayMode.width, before.width);
    EXPECT_EQ(rig().swapChain().displayMode.height, before.height);
    EXPECT_EQ(callback.managedDeletes, 0);
    EXPECT_EQ(callback.managedCreates, 0);
    EXPECT_EQ(capture.matching("Moo::RenderContext::resetDevice() -- releaseUnmanaged(0)\n").size(), 1u);
    EXPECT_EQ(capture.matching("Moo::RenderContext::resetDevice() -- createUnmanaged(0)\n").size(), 1u);
    EXPECT_TRUE(capture.matching("device was recreated").empty());
    EXPECT_NE(rig().swapChain().backBuffer.view, nullptr) << "the views were made again";
}

TEST_P(RenderContextStartup, FiniReportsOnlyCallbacksLeftByOthers)
{
    ASSERT_TRUE(rig().init());
    ASSERT_TRUE(rig().createDevice());
    rig().context.releaseDevice();
    Logging::testing::ScopedCapture quiet;
    rig().context.fini();
    EXPECT_TRUE(quiet.matching("NOT DELETED").empty()) << "the main recording context is freed first";
    EXPECT_FALSE(rig().context.initialised);
    EXPECT_EQ(controller->swapChain(), nullptr) << "the released swap chain is forgotten";
    EXPECT_EQ(rig().context.swapChain, nullptr);

    // Another's leaked callback is still reported.
    ASSERT_TRUE(rig().init());
    ASSERT_TRUE(rig().createDevice());
    Counting leaked;
    Logging::testing::ScopedCapture report;
    rig().context.fini();
    EXPECT_EQ(report.matching("DeviceCallback object(s) NOT DELETED")[0].text,
              "1 DeviceCallback object(s) NOT DELETED\n");
}

TEST_P(RenderContextStartup, LostDeviceSchedulesADeferredReset)
{
    ASSERT_TRUE(rig().init());
    ASSERT_TRUE(rig().createDevice());
    Logging::testing::ScopedCapture capture;
    EXPECT_TRUE(rig().context.checkDevice());
    EXPECT_FALSE(controller->changeScheduled());

    rig().context.deviceStatus = deviceLost;
    EXPECT_FALSE(rig().context.checkDevice());
    EXPECT_EQ(capture.matching("RenderContext::checkDevice: device was lost - scheduling device reset\n").size(), 1u);
    EXPECT_TRUE(controller->changeScheduled());
    EXPECT_EQ(controller->pendingFlags(), OV::Windowing::kDeferred);
}

TEST_P(RenderContextStartup, PresentTellsTheWindowLayerAndCopiesTheExclusivityByte)
{
    ASSERT_TRUE(rig().init());
    ASSERT_TRUE(rig().createDevice());
    ari::AdapterInfo adapter = *rig().device->adapterInfo(0);
    adapter.presentCapability = 1;
    rig().device->adapter = adapter;
    OV::Windowing::testing::Recorder<OV::Windowing::SwapChainInterface, uint8_t> checks(
        rig().swapChain().deviceCheckEvent);
    EXPECT_FALSE(rig().swapChain().hasExclusiveOutput());
    rig().context.nextFrame();
    rig().context.present();
    EXPECT_EQ(checks.values.size(), 1u);
    EXPECT_TRUE(rig().swapChain().hasExclusiveOutput());
}

TEST_P(RenderContextStartup, OutputAspectFollowsTheWindowOrTheCamera)
{
    ASSERT_TRUE(rig().init());
    ASSERT_TRUE(rig().createDevice());
    rig().context.screenAspect = 2.f;
    EXPECT_NEAR(rig().context.outputAspect(), 1280.f / 720.f, 1e-6f) << "windowed: the swap chain's size";
    rig().context.useCameraAspect = true;
    rig().context.camera.aspect = 1.25f;
    EXPECT_EQ(rig().context.outputAspect(), 1.25f);
}

TEST_P(RenderContextStartup, LostInExclusiveFullscreenRecreatesInBorderlessAndSwitchesBackLater)
{
    ASSERT_TRUE(rig().init());
    ASSERT_TRUE(rig().createDevice());
    Counting callback;
    OV::Windowing::testing::Recorder<OV::Windowing::SwapChainInterface, OV::Windowing::ModeApplied> applied(
        rig().swapChain().modeAppliedEvent);
    rig().context.deviceStatus = deviceLost;
    Logging::testing::ScopedCapture capture;
    ASSERT_TRUE(rig().context.resetDevice(rig().swapChain().displayMode, WindowMode::EXCLUSIVE_FULLSCREEN, false));
    EXPECT_EQ(capture.matching("RenderContext::resetDevice: waiting for background tasks...\n").size(), 1u);
    EXPECT_EQ(capture.matching("RenderContext::resetDevice: recreating device...\n").size(), 1u);
    EXPECT_EQ(capture.matching("RenderContext::resetDevice: device was recreated\n").size(), 1u);
    EXPECT_EQ(callback.managedDeletes, 1);
    EXPECT_EQ(callback.managedCreates, 1);
    ASSERT_FALSE(rig().device->resets.empty());
    EXPECT_TRUE(rig().device->resets.back().windowed) << "reset in borderless";
    ASSERT_EQ(applied.values.size(), 1u);
    EXPECT_EQ(applied.values[0].second, static_cast<int32_t>(WindowMode::BORDERLESS));
    EXPECT_TRUE(controller->changeScheduled());
    EXPECT_EQ(controller->pendingMode(), WindowMode::EXCLUSIVE_FULLSCREEN);
    EXPECT_GE(rig().context.deviceStatus, 0);

    // A lost device is not recreated without blocking.
    rig().context.deviceStatus = deviceLost;
    EXPECT_FALSE(rig().context.resetDevice(rig().swapChain().displayMode, WindowMode::BORDERLESS, true));
}

TEST_P(RenderContextStartup, FailedResetsFallBackToWindowedOnlyFromExclusiveFullscreen)
{
    ASSERT_TRUE(rig().init());
    ASSERT_TRUE(rig().createDevice());
    const char* fallback = "FALLBACK TO WINDOWED after failing to acquire exclusive fullscreen.\n";
    struct Case {
        WindowMode mode;
        int failures;
        bool result;
        size_t fallbackLines;
    };
    OV::Windowing::testing::Recorder<OV::Windowing::SwapChainInterface, bool> attempts(
        rig().swapChain().deviceResetEvent);
    for (const Case& c : {Case{WindowMode::EXCLUSIVE_FULLSCREEN, 4, true, 1}, Case{WindowMode::BORDERLESS, 4, true, 0},
                          Case{WindowMode::EXCLUSIVE_FULLSCREEN, 5, false, 1}}) {
        SCOPED_TRACE(c.failures);
        rig().device->resets.clear();
        rig().device->resetStatuses.assign(static_cast<size_t>(c.failures), ari::status::fail);
        attempts.values.clear();
        Logging::testing::ScopedCapture capture;
        EXPECT_EQ(rig().context.resetDevice(rig().swapChain().displayMode, c.mode, false), c.result);
        EXPECT_EQ(capture.matching(fallback).size(), c.fallbackLines);
        ASSERT_EQ(rig().device->resets.size(), 5u);
        EXPECT_EQ(rig().device->resets[0].windowed, c.mode != WindowMode::EXCLUSIVE_FULLSCREEN);
        EXPECT_TRUE(rig().device->resets[4].windowed);
        EXPECT_EQ(attempts.values, (std::vector<bool>{false, false, false, false, c.result}));
        EXPECT_EQ(capture.matching("Moo::RenderContext::resetDevice: resetDeviceInternal failed: ").size(),
                  c.result ? 0u : 1u);
    }
}

TEST_P(RenderContextStartup, ResetsAreRefusedInsideAFrameThroughTheSwapChain)
{
    ASSERT_TRUE(rig().init());
    ASSERT_TRUE(rig().createDevice());
    rig().context.inFrame = true;
    Logging::testing::ScopedCapture capture;
    EXPECT_FALSE(rig().swapChain().applyModeNow(WindowMode::BORDERLESS, 0));
    EXPECT_EQ(capture.matching("Moo::SwapChain::applyModeNow: is inside a frame or apply mode! returning\n").size(),
              1u);
    rig().context.inFrame = false;
    EXPECT_TRUE(rig().swapChain().applyModeNow(WindowMode::BORDERLESS, 0));
}

TEST_P(RenderContextStartup, OnlyFourByteColourImagesAreReadBack)
{
    ASSERT_TRUE(rig().init());
    ASSERT_TRUE(rig().createDevice());
    ari::Texture texture;
    texture.levels.push_back(ari::SurfaceDesc{ari::TextureFormat::A16B16G16R16F});
    Logging::testing::ScopedCapture capture;
    EXPECT_EQ(rig().context.createResILImage({&texture, 0, 0}), nullptr);
    EXPECT_EQ(capture.matching("ResILImage::createResILImage only A8R8G8B8 and X8R8G8B8 image formats are supported\n")
                  .size(),
              1u);
}

TEST_P(RenderContextStartup, Direct3D11TakesItsSwitchesFromTheRendererPreferences)
{
    std::istringstream xml("<renderer><allowFlipSwapEffect>true</allowFlipSwapEffect></renderer>");
    DataSectionPtr preferences = XMLSection::createFromStream("renderer", xml);
    ASSERT_TRUE(preferences);
    ASSERT_TRUE(rig().context.init(ari::GraphicsAPI::Direct3D11, *controller, preferences));
    ASSERT_EQ(rig().started.size(), 1u);
    EXPECT_EQ(rig().started[0], (DeviceStartRecord{ari::GraphicsAPI::Direct3D11, 4, true, false, 0}));
    EXPECT_EQ(controller->deviceApi(), 2);
}

TEST_P(RenderContextStartup, ChangingTheMsaaOptionResetsTheDeviceAtOnce)
{
    Moo::GraphicsSettingPtr msaa(new Moo::GraphicsSetting(nullptr, "MSAA_MODE", "", "", 0, false, false));
    for (int32_t samples : {0, 4}) {
        Moo::GraphicsSetting::Option option;
        option.label = "x" + std::to_string(samples);
        option.value = samples;
        msaa->options().push_back(option);
    }
    Moo::GraphicsSetting::add(msaa);
    ASSERT_TRUE(rig().init());
    ASSERT_TRUE(rig().createDevice());
    EXPECT_EQ(rig().context.msaaSampleCount, 0u);
    const size_t resets = rig().device->resets.size();
    EXPECT_TRUE(msaa->selectOptionPriv(1, false));
    EXPECT_EQ(rig().context.msaaSampleCount, 4u);
    EXPECT_EQ(rig().device->resets.size(), resets + 1) << "the swap chain applied the mode without waiting";
    Moo::GraphicsSetting::resetRegistry(nullptr);
}

TEST_P(RenderContextStartup, WindowedParametersFollowTheOverrideAndPreferFourChannelBuffers)
{
    ASSERT_TRUE(rig().init());
    ASSERT_TRUE(rig().createDevice());
    ari::AdapterInfo adapter = *rig().device->adapterInfo(0);
    adapter.currentMode.format = static_cast<uint32_t>(ari::TextureFormat::X8R8G8B8);
    rig().device->adapter = adapter;
    Moo::SwapChain& swapChain = rig().swapChain();
    showWindowed({100, 100, 1380, 900});
    swapChain.windowedWidthOverride = 1600;
    Logging::testing::ScopedCapture capture;
    swapChain.fillPresentationParameters(WindowMode::WINDOWED);
    EXPECT_EQ(swapChain.presentParameters.width, 1600u);
    EXPECT_EQ(swapChain.presentParameters.height, 1000u) << "the 1280 x 800 window's proportions";
    EXPECT_EQ(capture.matching("overriding windowed backbuffer dimensions").size(), 1u);
    EXPECT_TRUE(swapChain.presentParameters.windowed);
    EXPECT_EQ(swapChain.presentParameters.backBufferFormat, static_cast<uint32_t>(ari::TextureFormat::A8R8G8B8));
    EXPECT_EQ(capture.matching("This adapter supports A8R8G8B8 back buffers\n").size(), 1u);
    EXPECT_EQ(swapChain.presentParameters.bufferCount, 2u);
    EXPECT_EQ(swapChain.presentParameters.waitVSync, 1u);
    EXPECT_EQ(swapChain.presentParameters.window, window->handle());
}

TEST_P(RenderContextStartup, AFailedDisplayModeChangeIsLeftToTheResetWhenTheDeviceIsLost)
{
    ASSERT_TRUE(rig().init());
    ASSERT_TRUE(rig().createDevice());
    rig().device->displayModeStatus = ari::status::fail;
    EXPECT_FALSE(rig().swapChain().setExclusivePresentation(false));
    rig().device->deviceStatus = deviceLost;
    EXPECT_TRUE(rig().swapChain().setExclusivePresentation(false));
}

TEST_P(RenderContextStartup, ImagesReadThroughAStagingTextureReleaseIt)
{
    ASSERT_TRUE(rig().init());
    ASSERT_TRUE(rig().createDevice());
    rig().device->stagingForReadback = true;
    rig().device->readbackPixels.assign(2 * 8, 0x5A);
    rig().device->readbackPitch = 8;
    ari::Texture texture;
    ari::SurfaceDesc desc;
    desc.format = ari::TextureFormat::A8R8G8B8;
    desc.width = 2;
    desc.height = 2;
    texture.levels.push_back(desc);
    const uint32_t texturesBefore = rig().device->releaseCount(ari::ResourceType::Texture2D);
    std::unique_ptr<ResIL::Image> image = rig().context.createResILImage({&texture, 0, 0});
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), 2u);
    EXPECT_EQ(image->pixels()[0], 0x5A);
    rig().context.commitDeletions();
    rig().context.processCommittedDeletions();
    EXPECT_EQ(rig().device->releaseCount(ari::ResourceType::Texture2D), texturesBefore + 1);

    // No pixels for the reader: no image.
    rig().device->readbackPixels.clear();
    EXPECT_EQ(rig().context.createResILImage({&texture, 0, 0}), nullptr);
}

TEST(RenderContextCreation, TheShellsRenderContextStartsAndEnds)
{
    struct Fixture : OV::Windowing::testing::WindowFixture {
        void TestBody() override {}
        using WindowFixture::controller;
        using WindowFixture::SetUp;
        using WindowFixture::TearDown;
    } fixture;
    fixture.SetUp();
    Moo::disableRenderThread = true;
    ASSERT_TRUE(RenderContext::create(ari::GraphicsAPI::Null, *fixture.controller, nullptr));
    EXPECT_TRUE(Moo::renderContextInitialised);
    ASSERT_NE(RenderContext::instance(), nullptr);
    EXPECT_EQ(fixture.controller->swapChain(), RenderContext::instance()->swapChain.get());
    RenderContext::destroy();
    EXPECT_FALSE(Moo::renderContextInitialised);
    EXPECT_EQ(RenderContext::instance(), nullptr);
    EXPECT_EQ(fixture.controller->swapChain(), nullptr);
    Moo::disableRenderThread = false;
    fixture.TearDown();
}

TEST(RenderContextStartupDeathTest, ShaderModelBelowFiveIsFatal)
{
    EXPECT_EXIT(
        {
            ErrorMessageHelper::criticalCallback = [](const ErrorMessageHelper&, const char* text) {
                [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
                ::_exit(7);
            };
            struct Fixture : OV::Windowing::testing::WindowFixture {
                void TestBody() override {}
                using WindowFixture::controller;
                using WindowFixture::SetUp;
            } fixture;
            fixture.SetUp();
            win32::testing::setMessageBoxResponder([](std::u16string_view, std::u16string_view caption, win32::UINT) {
                if (caption == u"Error") {
                    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, "box shown\n", 10);
                }
                return 1;
            });
            Rig rig(true, *fixture.controller);
            rig.init();
            ari::AdapterInfo adapter = *rig.device->adapterInfo(0);
            adapter.shaderModel = 4;
            rig.device->adapter = adapter;
            rig.createDevice();
        },
        ::testing::ExitedWithCode(7),
        "box shown\nMoo::RenderContext::createDevice: shader model 5.0 is not supported by hardware!\n");
}

} // namespace
