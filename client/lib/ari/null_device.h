#pragma once

// A device on which every operation succeeds without a GPU, so that the
// renderer, its resource bookkeeping and its command recording run unchanged
// on machines and in tools that have none. It has one adapter with one
// 1280 x 720 mode and runs only the render callbacks of a command list.

#include "ari/device_interface.h"

namespace ari::device::null {

class Interface : public device::Interface {
public:
    Interface();

    const AdapterInfo* adapterInfo(uint32_t adapterIndex) const override;
    uint32_t adapterCount() const override { return 1; }
    int32_t selectedAdapter() const override { return 0; }
    bool checkRenderTargetFormat(TextureFormat) const override { return true; }
    bool checkFormatSupport(uint32_t, uint32_t, TextureFormat) const override { return true; }
    bool checkMultiSampleType(TextureFormat, uint32_t, uint32_t&) const override { return true; }
    bool checkDepthStencilMatch(TextureFormat, TextureFormat) const override { return true; }
    void getDesktopDisplayMode(AdapterDisplayMode& mode) const override { mode = {}; }
    bool getMonitorInfo(uint32_t adapterIndex, MonitorInfo& info) const override;
    bool getAdapterMemory(uint32_t adapterIndex, AdapterMemory& memory) const override;
    int32_t getAdapterFromWindowRect(const Rect&) const override { return 0; }
    bool hasSelectedAdapter() const override { return selectedAdapterIndex_ >= 0; }
    bool isDeviceReady() const override { return deviceReady_; }
    OpStatus getDeviceRemovedStatus() const override { return status::ok; }
    bool resetReleasesAllResources() const override { return false; }
    OpStatus createVertexDeclaration(VertexDeclaration&) override { return status::ok; }
    OpStatus createBuffer(Buffer&, const void*) override { return status::ok; }
    OpStatus createTexture(Texture&, const TextureInitialData*) override { return status::ok; }
    OpStatus createRenderTargetTexture(Texture&, bool) override { return status::ok; }
    OpStatus createDepthStencilTexture(Texture&, bool) override { return status::ok; }
    OpStatus createSamplerState(SamplerState&) override { return status::ok; }
    OpStatus createShader(Shader&, const void*, uint64_t) override { return status::ok; }
    OpStatus createQuery(Query&) override { return status::ok; }
    OpStatus createResourceView(ResourceView&) override { return status::ok; }
    OpStatus createGraphicsPipelineState(GraphicsPipelineState&) override { return status::ok; }
    OpStatus createComputePipelineState(ComputePipelineState&) override { return status::ok; }
    OpStatus getResourceMemorySize(const Resource&, uint64_t& systemBytes, uint64_t& videoBytes) const override;
    bool needsStagingForReadback(uint32_t) const override { return false; }
    bool reservedCapability() const override { return false; }
    bool isQueryTypeSupported(uint32_t) const override { return true; }
    std::unique_ptr<Texture> openSharedTexture(void*, const char*) override { return nullptr; }

    void* deviceHandle() override { return nullptr; }
    OpStatus selectAdapterOutput(uint32_t adapterIndex) override;
    OpStatus initAdapterOutput(const PresentParameters&) override;
    OpStatus reset(const PresentParameters&) override { return status::ok; }
    OpStatus changeDisplayMode(const PresentParameters&) override { return status::nothingDone; }
    void clearState() override {}
    OpStatus getDeviceStatus() override { return status::ok; }
    void processCommandList(const char* label, CommandList& list, CommandErrorCallback onError) override;
    OpStatus present() override { return status::ok; }
    void idleTick() override {}
    void releaseUnmanaged(bool, void*) override {}
    void createUnmanaged(bool, void*) override {}
    void setCursorPosition(int32_t, int32_t) override {}
    bool showCursor(bool) override { return true; }
    void setGamma(float) override {}
    OpStatus updateBuffer(Buffer&, uint32_t, uint32_t, uint32_t, const BufferWriter&) override { return status::ok; }
    OpStatus readbackBuffer(Buffer&, Buffer*, uint32_t, uint32_t, const BufferReader&) override { return status::ok; }
    OpStatus getBackBufferDesc(SurfaceDesc& desc) override;
    OpStatus createBackBufferTexture(Texture&) override { return status::ok; }
    OpStatus updateTexture(const TextureSubResource&, const TextureBox*, const TextureWriter&) override
    {
        return status::ok;
    }
    OpStatus readbackTexture(const TextureSubResource&, const TextureSubResource*, const TextureBox*,
                             const TextureReader&) override
    {
        return status::ok;
    }
    OpStatus copyTextureSubresource(const TextureSubResource&, const TextureBox*, const TextureSubResource&,
                                    const TextureBox*) override
    {
        return status::ok;
    }
    void beginQuery(Query&) override {}
    void endQuery(Query&) override {}
    OpStatus getQueryData(Query& query, QueryResult& result, bool flush) override;
    void releaseComputePipelineState(ComputePipelineState&) override {}
    void releaseGraphicsPipelineState(GraphicsPipelineState&) override {}
    void releaseResourceView(ResourceView&) override {}
    void releaseQuery(Query&) override {}
    void releaseShader(Shader&) override {}
    void releaseSamplerState(SamplerState&) override {}
    void releaseVertexDeclaration(VertexDeclaration&) override {}
    void releaseBuffer(Buffer&) override {}
    void releaseTexture(Texture&) override {}
    void* nativeResource(const Resource*) override { return nullptr; }

protected:
    // The only adapter's record, for test devices that change what it says.
    AdapterInfo& adapter() { return adapter_; }

private:
    AdapterInfo adapter_;
    int32_t selectedAdapterIndex_ = -1;
    bool deviceReady_ = false;
};

} // namespace ari::device::null
