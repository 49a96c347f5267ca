#include "ari/null_device.h"

#include <algorithm>
#include <iterator>

namespace ari {

std::string deviceTypeName(GraphicsAPI api)
{
    switch (api) {
    case GraphicsAPI::Direct3D9:
        return "Direct3D9";
    case GraphicsAPI::Direct3D11:
        return "Direct3D11";
    case GraphicsAPI::Null:
        return "Null render device";
    default:
        return "unknown (" + std::to_string(static_cast<int32_t>(api)) + ")";
    }
}

namespace device::null {

Interface::Interface()
{
    adapter_.maxTextureWidth = 16384;
    adapter_.maxTextureHeight = 16384;
    adapter_.maxAnisotropy = 16;
    adapter_.maxTextureArraySize = 8192;
    adapter_.maxLimitA = 2147483647;
    adapter_.maxLimitB = 2147483647;
    adapter_.maxVertexStreams = 32;
    adapter_.shaderModel = 5;
    adapter_.maxSimultaneousRenderTargets = 8;
    adapter_.maxLimitC = 0xFFFF;
    constexpr uint8_t flags[9] = {1, 1, 1, 0, 1, 1, 1, 0, 0};
    std::fill(std::begin(adapter_.capabilityFlags), std::end(adapter_.capabilityFlags), 1);
    std::copy(std::begin(flags), std::end(flags), std::begin(adapter_.capabilityFlags));
    adapter_.currentMode = {1280, 720, 0, static_cast<uint32_t>(TextureFormat::A8R8G8B8)};
    adapter_.modes = {adapter_.currentMode};
}

const AdapterInfo* Interface::adapterInfo(uint32_t) const
{
    return &adapter_;
}

bool Interface::getMonitorInfo(uint32_t, MonitorInfo& info) const
{
    info.monitor = {0, 0, 640, 480};
    info.workArea = info.monitor;
    info.rotation = 1;
    info.flags = 0;
    info.deviceName.clear();
    info.handle = nullptr;
    return true;
}

bool Interface::getAdapterMemory(uint32_t, AdapterMemory& memory) const
{
    memory = {};
    return true;
}

OpStatus Interface::getResourceMemorySize(const Resource&, uint64_t& systemBytes, uint64_t& videoBytes) const
{
    systemBytes = 8;
    videoBytes = 0;
    return status::ok;
}

OpStatus Interface::selectAdapterOutput(uint32_t adapterIndex)
{
    selectedAdapterIndex_ = static_cast<int32_t>(adapterIndex);
    deviceReady_ = false;
    return status::ok;
}

OpStatus Interface::initAdapterOutput(const PresentParameters&)
{
    deviceReady_ = true;
    return status::ok;
}

void Interface::processCommandList(const char*, CommandList& list, CommandErrorCallback)
{
    for (const void* command : list.commands) {
        if (commandTypeOf(command) != CommandType::RenderCallback) {
            continue;
        }
        const auto* callback = static_cast<const RenderCallbackCommand*>(command);
        const RenderCallbackArgs args{&callback->payload};
        callback->function(*this, &args);
    }
}

OpStatus Interface::getBackBufferDesc(SurfaceDesc& desc)
{
    desc.format = static_cast<TextureFormat>(adapter_.currentMode.format);
    desc.type = 1;
    desc.cpuAccess = 0;
    desc.bindFlags = bind::renderTarget;
    desc.usage = usage::defaultUsage;
    desc.multiSampleType = 0;
    desc.multiSampleQuality = 0;
    desc.width = adapter_.currentMode.width;
    desc.height = adapter_.currentMode.height;
    desc.depth = 1;
    return status::ok;
}

OpStatus Interface::getQueryData(Query& query, QueryResult& result, bool)
{
    result = {query.dataSize, status::ok, nullptr};
    return status::ok;
}

} // namespace device::null
} // namespace ari
