#include "ari/null_device.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ari::device::null::Interface;

TEST(NullDevice, OneAdapterAnsweredForEveryIndex)
{
    Interface device;
    EXPECT_EQ(device.adapterCount(), 1u);
    const ari::AdapterInfo* info = device.adapterInfo(0);
    EXPECT_EQ(device.adapterInfo(5), info);
    EXPECT_EQ(info->shaderModel, 5);
    EXPECT_EQ(info->maxAnisotropy, 16);
    EXPECT_EQ(info->maxTextureWidth, 16384);
    EXPECT_EQ(info->currentMode, (ari::AdapterDisplayMode{1280, 720, 0, 2}));
    ASSERT_EQ(info->modes.size(), 1u);
    EXPECT_EQ(info->modes[0], info->currentMode);
    EXPECT_EQ(info->capabilityFlags[3], 0);
    EXPECT_EQ(info->capabilityFlags[8], 0);
    EXPECT_EQ(info->capabilityFlags[25], 1);
}

TEST(NullDevice, ReadyOnlyAfterSelectThenInit)
{
    Interface device;
    EXPECT_FALSE(device.hasSelectedAdapter());
    EXPECT_FALSE(device.isDeviceReady());
    EXPECT_EQ(device.selectAdapterOutput(0), 0);
    EXPECT_TRUE(device.hasSelectedAdapter());
    EXPECT_FALSE(device.isDeviceReady());
    EXPECT_EQ(device.initAdapterOutput({}), 0);
    EXPECT_TRUE(device.isDeviceReady());
    EXPECT_EQ(device.selectAdapterOutput(0), 0);
    EXPECT_FALSE(device.isDeviceReady());
}

TEST(NullDevice, FixedAnswers)
{
    Interface device;
    EXPECT_EQ(device.changeDisplayMode({}), 1);
    EXPECT_TRUE(ari::succeeded(device.changeDisplayMode({})));

    ari::Buffer buffer;
    uint64_t system = 0, video = 1;
    EXPECT_EQ(device.getResourceMemorySize(buffer, system, video), 0);
    EXPECT_EQ(system, 8u);
    EXPECT_EQ(video, 0u);

    ari::SurfaceDesc desc;
    EXPECT_EQ(device.getBackBufferDesc(desc), 0);
    EXPECT_EQ(desc, (ari::SurfaceDesc{ari::TextureFormat::A8R8G8B8, 1, 0, 0x20, 1, 0, 0, 1280, 720, 1}));

    ari::MonitorInfo monitor;
    EXPECT_TRUE(device.getMonitorInfo(0, monitor));
    EXPECT_EQ(monitor.monitor, (ari::Rect{0, 0, 640, 480}));
    EXPECT_EQ(monitor.workArea, monitor.monitor);
    EXPECT_EQ(monitor.rotation, 1u);

    EXPECT_FALSE(device.needsStagingForReadback(0));
    EXPECT_EQ(device.openSharedTexture(nullptr, "webBrowserTexture"), nullptr);

    ari::Query query(3);
    query.dataSize = 8;
    ari::QueryResult result{0, -1, &query};
    EXPECT_EQ(device.getQueryData(query, result, true), 0);
    EXPECT_EQ(result.dataSize, 8u);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.data, nullptr);
}

std::vector<int> calls;

uint32_t recordCall(ari::device::Interface&, const ari::RenderCallbackArgs* args)
{
    calls.push_back(*static_cast<const int*>(args->payload->data));
    return 0;
}

TEST(NullDevice, RunsOnlyTheRenderCallbacksInOrder)
{
    struct alignas(16) Header {
        ari::CommandType type;
    };
    ari::CommandList list(8, 256);
    const int first = 1, second = 2;
    list.append(Header{ari::CommandType::DrawPrimitive});
    list.addRenderCallback(recordCall, &first, sizeof first, nullptr, false);
    list.append(Header{ari::CommandType::ClearRenderTarget});
    list.addRenderCallback(recordCall, &second, sizeof second, nullptr, true);

    calls.clear();
    Interface device;
    device.processCommandList("test", list, [](ari::OpStatus, const char*, const uint32_t*) { FAIL(); });
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST(DeviceTypeName, KnownAndUnknownApis)
{
    EXPECT_EQ(ari::deviceTypeName(ari::GraphicsAPI::Direct3D9), "Direct3D9");
    EXPECT_EQ(ari::deviceTypeName(ari::GraphicsAPI::Direct3D11), "Direct3D11");
    EXPECT_EQ(ari::deviceTypeName(ari::GraphicsAPI::Null), "Null render device");
    EXPECT_EQ(ari::deviceTypeName(static_cast<ari::GraphicsAPI>(7)), "unknown (7)");
}

} // namespace
