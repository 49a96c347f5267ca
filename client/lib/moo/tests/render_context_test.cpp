#include "moo/render_context.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "cstdmf/error_message.h"
#include "cstdmf/tests/scoped_capture.h"
#include "recording_device.h"

namespace {

using Moo::DeviceStartRecord;
using Moo::RenderContext;
using MooTest::RecordingDevice;

// A render context on a recording device, installed as the process's one.
struct Rig {
    explicit Rig(bool synchronous)
        : context(synchronous, [this](const DeviceStartRecord& record) -> std::unique_ptr<ari::device::Interface> {
              started.push_back(record);
              auto created = std::make_unique<RecordingDevice>();
              device = created.get();
              return created;
          })
    {
        RenderContext::setInstance(&context);
    }
    ~Rig() { RenderContext::setInstance(nullptr); }

    void start()
    {
        ASSERT_TRUE(context.startDevice(ari::GraphicsAPI::Null, true, true));
        context.createCommandLists();
    }
    void frame()
    {
        context.nextFrame();
        context.present();
    }
    void settle() { context.submission().waitUntilIdle(); }

    std::vector<DeviceStartRecord> started;
    RecordingDevice* device = nullptr;
    RenderContext context;
};

TEST(RenderContext, StartsTheNullDeviceWithItsStartRecord)
{
    Rig rig(false);
    Logging::testing::ScopedCapture capture;
    rig.start();
    ASSERT_EQ(rig.started.size(), 1u);
    EXPECT_EQ(rig.started[0], (DeviceStartRecord{ari::GraphicsAPI::Null, 0, false, false, 0}));
    EXPECT_EQ(capture.matching("Using graphics API: ")[0].text, "Using graphics API: Null render device\n");
    EXPECT_EQ(rig.context.graphicsAPI, ari::GraphicsAPI::Null);
    EXPECT_NE(rig.context.device(), nullptr);

    Rig refused(true);
    Logging::testing::ScopedCapture refusal;
    EXPECT_FALSE(refused.context.startDevice(ari::GraphicsAPI::Direct3D9, false, false));
    EXPECT_EQ(refusal.matching("Moo::RenderContext::init(): Unsupported Graphics API\n").size(), 1u);
    EXPECT_TRUE(refused.started.empty());

    // Direct3D 11 asks for any feature level and passes the preferences on.
    Rig direct3D(true);
    EXPECT_TRUE(direct3D.context.startDevice(ari::GraphicsAPI::Direct3D11, true, false));
    EXPECT_EQ(direct3D.started[0], (DeviceStartRecord{ari::GraphicsAPI::Direct3D11, 4, true, false, 0}));
}

TEST(RenderContext, PresentsRunAtMostOneAhead)
{
    Rig rig(true);
    rig.start();
    EXPECT_EQ(rig.context.presentSlot, -1);
    rig.frame();
    EXPECT_EQ(rig.context.presentSlot, 0);
    rig.frame();
    EXPECT_EQ(rig.context.presentSlot, 1);
    // The second present took the first one's count; its own is there.
    EXPECT_FALSE(rig.context.presentSemaphores[0].try_acquire());
    EXPECT_TRUE(rig.context.presentSemaphores[1].try_acquire());
    EXPECT_EQ(rig.device->presents, 2u);
}

TEST(RenderContext, PresentInsideABracketIsRefused)
{
    Rig rig(true);
    rig.start();
    rig.context.beginScene();
    Logging::testing::ScopedCapture capture;
    EXPECT_EQ(rig.context.present(), ari::status::invalidCall);
    const auto records = capture.matching("Failed to match BeginScene calls with EndScene calls\n");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, Logging::Level::Debug);
    EXPECT_EQ(rig.context.presentSlot, -1);
    EXPECT_TRUE(rig.context.immediateCommandList->empty());
    EXPECT_EQ(rig.device->presents, 0u);

    EXPECT_EQ(rig.context.endScene(), 0);
    EXPECT_EQ(rig.context.endScene(), ari::status::invalidCall);
    EXPECT_EQ(rig.context.beginSceneCount, 0);
}

TEST(RenderContext, PresentAnswersTheDeviceInlineAndZeroThreaded)
{
    Rig inlineRig(true);
    inlineRig.start();
    inlineRig.device->presentStatus = ari::status::presentOccluded;
    inlineRig.device->deviceStatus = ari::status::deviceRemoved;
    EXPECT_EQ(inlineRig.context.present(), ari::status::presentOccluded);
    EXPECT_EQ(inlineRig.context.deviceStatus, ari::status::deviceRemoved);

    Rig threaded(false);
    threaded.start();
    threaded.device->presentStatus = ari::status::presentOccluded;
    threaded.context.requestCursorVisible(true);
    EXPECT_EQ(threaded.context.present(), 0);
    threaded.frame();
    threaded.settle();
    EXPECT_EQ(threaded.device->presents, 2u);
    // The cursor request reached the device once.
    EXPECT_EQ(threaded.device->cursorRequests, (std::vector<bool>{true}));
    EXPECT_FALSE(threaded.context.cursorVisibilityPending);
}

TEST(RenderContext, DroppedObjectsAreReleasedByTheNextPresentsJob)
{
    Rig rig(false);
    rig.start();
    auto texture = rig.context.createTexture2D(nullptr, 64, 64, 1, 1, 0, ari::bind::shaderResource,
                                               ari::TextureFormat::A8R8G8B8, ari::usage::defaultUsage);
    ASSERT_TRUE(texture);
    rig.frame();
    texture.reset();
    rig.settle();
    EXPECT_EQ(rig.device->releaseCount(ari::ResourceType::Texture2D), 0u);
    rig.frame();
    rig.settle();
    EXPECT_EQ(rig.device->releaseCount(ari::ResourceType::Texture2D), 1u);

    // A failed create hands back nothing and still releases its object.
    rig.device->createStatus = ari::status::invalidCall;
    EXPECT_FALSE(rig.context.createBuffer(nullptr, 16, 0, ari::bind::vertexBuffer, 0, 0, 0, 0));
    rig.frame();
    rig.settle();
    EXPECT_EQ(rig.device->releaseCount(ari::ResourceType::Buffer), 1u);
}

TEST(RenderContext, SecondFormReplacesTheHandlesObject)
{
    Rig rig(true);
    rig.start();
    Moo::DeviceHandle<ari::SamplerState> sampler;
    EXPECT_EQ(rig.context.createSamplerState(sampler, 1, 1, 1, 0, 2, 2, 2, 0.f, 16, 13, 0), 0);
    ASSERT_TRUE(sampler);
    rig.device->createStatus = ari::status::invalidCall;
    EXPECT_EQ(rig.context.createSamplerState(sampler, 3, 3, 3, 0, 2, 2, 2, 0.f, 16, 13, 0), ari::status::invalidCall);
    EXPECT_FALSE(sampler);
    rig.frame();
    EXPECT_EQ(rig.device->releaseCount(ari::ResourceType::SamplerState), 2u);
}

TEST(RenderContext, TextureDescriptions)
{
    Rig rig(true);
    rig.start();
    auto full = rig.context.createTexture2D(nullptr, 1024, 1024, 0, 1, 0, 0, ari::TextureFormat::A8R8G8B8, 1);
    ASSERT_EQ(full->levels.size(), 11u);
    EXPECT_EQ(full->levels.back().width, 1u);
    EXPECT_EQ(full->levels.back().height, 1u);
    auto strip = rig.context.createTexture2D(nullptr, 1024, 1, 0, 1, 0, 0, ari::TextureFormat::A8R8G8B8, 1);
    ASSERT_EQ(strip->levels.size(), 11u);
    EXPECT_EQ(strip->levels[3].width, 128u);
    EXPECT_EQ(strip->levels[3].height, 1u);
    auto volume = rig.context.createTexture3D(nullptr, 8, 8, 4, 0, 1, 0, 0, ari::TextureFormat::R16F, 1);
    EXPECT_EQ(volume->levels.size(), 4u);
    EXPECT_EQ(volume->levels[1].depth, 2u);
    EXPECT_EQ(volume->levels[3].depth, 1u);
    auto cube = rig.context.createCubeTexture(nullptr, 16, 1, 1, 0, 0, ari::TextureFormat::A8R8G8B8, 1);
    EXPECT_EQ(cube->type, ari::ResourceType::CubeTexture);
    EXPECT_EQ(cube->levels[0].height, 16u);

    auto plain =
        rig.context.createRenderTargetTexture(32, 16, 1, ari::bind::shaderResource, ari::TextureFormat::A8R8G8B8, 4, 0);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->nativeHandle, nullptr);
    ASSERT_EQ(plain->levels.size(), 1u);
    EXPECT_EQ(plain->levels[0],
              (ari::SurfaceDesc{ari::TextureFormat::A8R8G8B8, 1, 0, ari::bind::shaderResource, 1, 4, 0, 32, 16, 1}));
}

uint32_t fillQueries(ari::device::Interface& device, const ari::RenderCallbackArgs* args)
{
    return RenderContext::readQuerySet(device, args);
}

TEST(RenderContext, QuerySetsAreReadOnTheOwningThread)
{
    Rig rig(false);
    rig.start();
    const auto first = rig.context.acquireQuerySet(2);
    const auto second = rig.context.acquireQuerySet(1);
    EXPECT_EQ(first.ticket, 1u);
    EXPECT_EQ(second.ticket, 2u);
    ari::Query a(1), b(1);
    first.set->queries = {&a, &b};
    first.set->statuses = {-1, -1};
    first.set->busy = true;
    const RenderContext::QuerySetRequest request{2, first.set};
    rig.context.addRenderCallback(true, fillQueries, &request, sizeof request, false);
    first.set->done.acquire();
    EXPECT_EQ(first.set->statuses, (std::vector<ari::OpStatus>{0, 0}));
    EXPECT_FALSE(first.set->busy);

    rig.context.releaseQuerySet(first.ticket);
    rig.context.releaseQuerySet(first.ticket);
    rig.context.releaseQuerySet(77);
    second.set->statuses[0] = 5;
    rig.frame();
    rig.settle();
    EXPECT_EQ(second.set->statuses[0], 5);
}

TEST(RenderContext, UnmanagedObjectsAreCreatedOnce)
{
    Rig rig(true);
    rig.start();
    rig.context.createUnmanaged(true);
    ASSERT_TRUE(rig.context.identityBuffer);
    EXPECT_EQ(rig.context.identityBuffer->desc.size, 128u);
    EXPECT_EQ(rig.context.identityBuffer->desc.bindFlags, ari::bind::vertexBuffer);
    std::vector<const ari::Query*> ended;
    for (const auto& ran : rig.device->ran()) {
        if (ran.type == ari::CommandType::QueryEnd) {
            ended.push_back(ran.query);
        }
    }
    ASSERT_EQ(ended.size(), 3u);
    EXPECT_EQ(ended[1], rig.context.frameQueries[1].get());
    const ari::Query* kept = rig.context.frameQueries[0].get();
    rig.context.createUnmanaged(true);
    EXPECT_EQ(rig.context.frameQueries[0].get(), kept);

    rig.context.releaseUnmanaged(true);
    EXPECT_FALSE(rig.context.identityBuffer);
    rig.frame();
    EXPECT_EQ(rig.device->releaseCount(ari::ResourceType::Query), 3u);
    EXPECT_EQ(rig.device->releaseCount(ari::ResourceType::Buffer), 1u);
}

TEST(RenderContext, DeviceQueriesGoThroughTheOwningThread)
{
    Rig rig(false);
    rig.start();
    const ari::SurfaceDesc desc = rig.context.getBackBufferDesc();
    EXPECT_EQ(desc.width, 1280u);
    EXPECT_EQ(rig.context.changeDisplayMode({}), 1);
    EXPECT_EQ(rig.context.deviceHandle(), nullptr);

    int read = 0;
    ari::Texture texture;
    EXPECT_EQ(rig.context.readbackTexture({&texture, 0, 0}, nullptr,
                                          [&](const ari::TextureSubResource& source, const ari::LockedTextureBox&) {
                                              read += source.texture == &texture ? 1 : 0;
                                          }),
              0);
    EXPECT_EQ(read, 1);

    Rig unstarted(false);
    EXPECT_EQ(unstarted.context.changeDisplayMode({}), ari::status::fail);
}

TEST(RenderContextDeathTest, UnknownKindAtReleaseEndsTheProcess)
{
    EXPECT_EXIT(
        {
            ErrorMessageHelper::criticalCallback = [](const ErrorMessageHelper&, const char* text) {
                [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
                ::_exit(7);
            };
            Rig rig(true);
            rig.start();
            rig.context.pushPendingDeletion(new ari::Resource(static_cast<ari::ResourceType>(12)));
            rig.context.present();
        },
        ::testing::ExitedWithCode(7), "Missing deletion handling for ResourceType 12.\n");
}

} // namespace

namespace {

// Accepts every format but those listed.
class PickyDevice : public MooTest::RecordingDevice {
public:
    bool checkFormatSupport(uint32_t, uint32_t, ari::TextureFormat format) const override
    {
        return std::find(refused.begin(), refused.end(), format) == refused.end();
    }

    std::vector<ari::TextureFormat> refused;
};

TEST(RenderContext, DepthStencilFormatChoice)
{
    PickyDevice* device = nullptr;
    Moo::RenderContext context(true, [&](const Moo::DeviceStartRecord&) {
        auto created = std::make_unique<PickyDevice>();
        device = created.get();
        return created;
    });
    ASSERT_TRUE(context.startDevice(ari::GraphicsAPI::Null, false, false));
    using ari::TextureFormat;
    bool stencil = false;
    EXPECT_EQ(context.chooseDepthStencilFormat(TextureFormat::A8R8G8B8, false, stencil), TextureFormat::D32);
    EXPECT_EQ(context.chooseDepthStencilFormat(TextureFormat::R5G6B5, false, stencil), TextureFormat::D16);
    EXPECT_EQ(context.chooseDepthStencilFormat(TextureFormat::A8R8G8B8, true, stencil), TextureFormat::D24S8);
    EXPECT_TRUE(stencil);

    device->refused = {TextureFormat::D32, TextureFormat::D24S8, TextureFormat::D16};
    EXPECT_EQ(context.chooseDepthStencilFormat(TextureFormat::X8R8G8B8, false, stencil), TextureFormat::D24X8);
    EXPECT_EQ(context.chooseDepthStencilFormat(TextureFormat::A8R8G8B8, true, stencil), TextureFormat::D16);
    EXPECT_FALSE(stencil);
    device->refused.push_back(TextureFormat::D24X8);
    stencil = true;
    EXPECT_EQ(context.chooseDepthStencilFormat(TextureFormat::A8R8G8B8, false, stencil), TextureFormat::D16);
    EXPECT_TRUE(stencil);
}

std::shared_ptr<preferences::SchemeItem> filteringOption(const std::string& name, uint32_t anisotropy)
{
    auto node = [](const std::string& n, std::any value) {
        auto item = std::make_shared<preferences::SchemeItem>();
        item->name = n;
        item->value = std::move(value);
        return item;
    };
    auto filtering = node("filtering", {});
    filtering->children = {node("mip", int32_t{2}), node("minMag", int32_t{3}), node("maxAnisotropy", anisotropy)};
    auto option = node(name, {});
    option->children = {filtering};
    return option;
}

TEST(RenderContext, TextureFilteringFollowsItsSetting)
{
    Rig rig(true);
    rig.start();
    rig.context.maxAnisotropy = 8;
    {
        Logging::testing::ScopedCapture capture;
        rig.context.setUpTextureFiltering();
        EXPECT_EQ(capture.matching("The 'TEXTURE_FILTERING' label not found in GraphicsSetting\n").size(), 1u);
        EXPECT_TRUE(rig.context.textureFilteringOptions.empty());
    }

    Moo::GraphicsSettingPtr setting(new Moo::GraphicsSetting(nullptr, "TEXTURE_FILTERING", "", "", 1, false, false));
    for (const auto& [name, anisotropy] : {std::pair{"ANISO_4X", 4u}, {"ANISO_8X", 8u}, {"ANISO_16X", 16u}}) {
        Moo::GraphicsSetting::Option option;
        option.label = name;
        option.schemeItem = filteringOption(name, anisotropy);
        setting->options().push_back(option);
    }
    Moo::GraphicsSetting::add(setting);
    rig.context.setUpTextureFiltering();
    EXPECT_EQ(rig.context.textureFiltering, (preferences::TextureFiltering{2, 3, 8}));
    EXPECT_TRUE(setting->options()[1].isSupported);
    EXPECT_FALSE(setting->options()[2].isSupported);
    setting->selectOptionPriv(0, false);
    EXPECT_EQ(rig.context.textureFiltering.maxAnisotropy, 4u);

    EXPECT_EQ(rig.context.addSettingListener("MISSING", &Moo::RenderContext::onTextureFilteringChanged), nullptr);
    Moo::GraphicsSetting::resetRegistry(nullptr);

    auto pass = rig.context.createRenderCommandContext(4, 1000, 0x20000);
    EXPECT_EQ(pass->passKind, 4);
    EXPECT_EQ(pass->commandList.memory.initialPageSize, 0x20000u);
}

} // namespace

namespace {

// A query that never completes.
class StuckQueryDevice : public MooTest::RecordingDevice {
public:
    ari::OpStatus getQueryData(ari::Query&, ari::QueryResult& result, bool) override
    {
        result = {0, 1, nullptr};
        return 1;
    }
};

TEST(RenderContext, QueryWaitsEndAfterTheirLimit)
{
    Moo::RenderContext context(false,
                               [](const Moo::DeviceStartRecord&) { return std::make_unique<StuckQueryDevice>(); });
    ASSERT_TRUE(context.startDevice(ari::GraphicsAPI::Null, false, false));
    context.createCommandLists();
    Moo::RenderContext::setQueryWaitLimit(std::chrono::milliseconds(50));
    const auto acquired = context.acquireQuerySet(1);
    ari::Query query(1);
    acquired.set->queries = {&query};
    const Moo::RenderContext::QuerySetRequest request{1, acquired.set};
    Logging::testing::ScopedCapture capture;
    context.addRenderCallback(true, Moo::RenderContext::readQuerySet, &request, sizeof request, false);
    acquired.set->done.acquire();
    EXPECT_EQ(acquired.set->statuses[0], 1);
    const auto errors = capture.matching("did not complete within 50 ms");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].level, Logging::Level::Error);
    Moo::RenderContext::setQueryWaitLimit(std::chrono::seconds(5));
}

} // namespace

namespace {

int flushedCallbacks = 0;

uint32_t countCallback(ari::device::Interface&, const ari::RenderCallbackArgs*)
{
    ++flushedCallbacks;
    return 0;
}

TEST(RenderContext, MainThreadSelectionRunsTheRecordedCommandsFirst)
{
    Rig rig(false);
    rig.start();
    Moo::GraphicsSettingPtr setting(new Moo::GraphicsSetting(nullptr, "TEST", "", "", 0, false, false));
    for (const char* label : {"low", "high"}) {
        Moo::GraphicsSetting::Option option;
        option.label = label;
        setting->options().push_back(option);
    }
    int seenWhenSelected = -1;
    setting->addListener([&](int32_t) { seenWhenSelected = flushedCallbacks; });

    flushedCallbacks = 0;
    rig.context.addRenderCallback(false, countCallback, nullptr, 0, false);
    // Not up yet: nothing is flushed.
    EXPECT_TRUE(setting->selectOptionByLabel("high", false));
    EXPECT_EQ(seenWhenSelected, 0);

    rig.device->selectAdapterOutput(0);
    rig.device->initAdapterOutput({});
    rig.context.initialised = true;
    EXPECT_TRUE(setting->selectOptionByLabel("low", false));
    EXPECT_EQ(seenWhenSelected, 1);
}

} // namespace

namespace {

int seenPayload = 0;

uint32_t readPayload(ari::device::Interface&, const ari::RenderCallbackArgs* args)
{
    std::memcpy(&seenPayload, args->payload->data, sizeof seenPayload);
    return 0;
}

TEST(RenderContext, RenderCallbackPayloadsAreCopiedWhenRecorded)
{
    Rig rig(false);
    rig.start();
    int value = 41;
    rig.context.addRenderCallback(false, readPayload, &value, sizeof value, false);
    value = 99;
    rig.context.flushImmediateCommandList();
    EXPECT_EQ(seenPayload, 41);
    EXPECT_TRUE(rig.context.immediateCommandList->empty());
}

} // namespace
