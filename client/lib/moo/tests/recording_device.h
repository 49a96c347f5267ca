#pragma once

// A null device that records what it is asked to do, for tests: the
// commands it ran (RenderCallback and QueryEnd decoded, the others by type),
// scripted failures per command type, scripted statuses, and the releases
// it performed per resource kind.

#include <array>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "ari/null_device.h"
#include "cstdmf/simple_thread.h"

namespace MooTest {

class RecordingDevice : public ari::device::null::Interface {
public:
    struct Ran {
        ari::CommandType type;
        const ari::Query* query = nullptr; // of a QueryEnd
    };

    void processCommandList(const char* label, ari::CommandList& list, ari::CommandErrorCallback onError) override
    {
        std::lock_guard lock(mutex);
        labels.emplace_back(label);
        threadIds.push_back(SimpleThread::currentId());
        for (const void* command : list.commands) {
            const ari::CommandType type = ari::commandTypeOf(command);
            const auto failure = failures.find(type);
            if (failure != failures.end()) {
                const auto code = static_cast<uint32_t>(type);
                onError(failure->second, "scripted failure", &code);
                continue;
            }
            Ran ran{type};
            if (type == ari::CommandType::QueryEnd) {
                ran.query = static_cast<const ari::QueryEndCommand*>(command)->query;
            }
            ran_.push_back(ran);
            if (type == ari::CommandType::RenderCallback) {
                const auto* callback = static_cast<const ari::RenderCallbackCommand*>(command);
                const ari::RenderCallbackArgs args{&callback->payload};
                callback->function(*this, &args);
            }
        }
    }

    ari::OpStatus createTexture(ari::Texture&, const ari::TextureInitialData*) override { return createStatus; }
    ari::OpStatus createBuffer(ari::Buffer&, const void*) override { return createStatus; }
    ari::OpStatus createSamplerState(ari::SamplerState&) override { return createStatus; }
    // The reader sees readbackPixels (rows of readbackPitch bytes), or an
    // empty box.
    ari::OpStatus readbackTexture(const ari::TextureSubResource& source, const ari::TextureSubResource*,
                                  const ari::TextureBox*, const ari::TextureReader& reader) override
    {
        if (reader) {
            ari::LockedTextureBox box;
            if (!readbackPixels.empty()) {
                box.data = readbackPixels.data();
                box.rowPitch = readbackPitch;
            }
            reader(source, box);
        }
        return ari::status::ok;
    }
    bool needsStagingForReadback(uint32_t) const override { return stagingForReadback; }
    ari::OpStatus changeDisplayMode(const ari::PresentParameters& parameters) override
    {
        return displayModeStatus ? *displayModeStatus : ari::device::null::Interface::changeDisplayMode(parameters);
    }

    // The adapter record answered, when a test replaces the null one.
    const ari::AdapterInfo* adapterInfo(uint32_t index) const override
    {
        return adapter ? &*adapter : ari::device::null::Interface::adapterInfo(index);
    }
    uint32_t adapterCount() const override
    {
        return adapters ? *adapters : ari::device::null::Interface::adapterCount();
    }
    // Resets and device creations take their status from resetStatuses
    // while it holds any.
    ari::OpStatus reset(const ari::PresentParameters& parameters) override { return scripted(parameters); }
    ari::OpStatus initAdapterOutput(const ari::PresentParameters& parameters) override
    {
        ari::device::null::Interface::initAdapterOutput(parameters);
        return scripted(parameters);
    }

    ari::OpStatus present() override
    {
        ++presents;
        return presentStatus;
    }
    ari::OpStatus getDeviceStatus() override { return deviceStatus; }
    bool showCursor(bool visible) override
    {
        cursorRequests.push_back(visible);
        return true;
    }

    void releaseTexture(ari::Texture& texture) override { released(texture); }
    void releaseBuffer(ari::Buffer& buffer) override { released(buffer); }
    void releaseResourceView(ari::ResourceView& view) override { released(view); }
    void releaseQuery(ari::Query& query) override { released(query); }
    void releaseVertexDeclaration(ari::VertexDeclaration& declaration) override { released(declaration); }
    void releaseComputePipelineState(ari::ComputePipelineState& state) override { released(state); }
    void releaseGraphicsPipelineState(ari::GraphicsPipelineState& state) override { released(state); }
    void releaseShader(ari::Shader& shader) override { released(shader); }
    void releaseSamplerState(ari::SamplerState& sampler) override { released(sampler); }

    std::vector<Ran> ran()
    {
        std::lock_guard lock(mutex);
        return ran_;
    }
    uint32_t releaseCount(ari::ResourceType type)
    {
        std::lock_guard lock(mutex);
        return releases[static_cast<size_t>(type)];
    }

    std::mutex mutex;
    std::map<ari::CommandType, ari::OpStatus> failures;
    std::vector<std::string> labels;
    std::vector<uint32_t> threadIds;
    ari::OpStatus presentStatus = 0;
    ari::OpStatus createStatus = 0;
    ari::OpStatus deviceStatus = 0;
    uint32_t presents = 0;
    std::vector<bool> cursorRequests;
    std::array<uint32_t, 16> releases{};
    std::optional<ari::AdapterInfo> adapter;
    std::optional<uint32_t> adapters;
    std::vector<uint8_t> readbackPixels;
    uint32_t readbackPitch = 0;
    bool stagingForReadback = false;
    std::optional<ari::OpStatus> displayModeStatus;
    std::deque<ari::OpStatus> resetStatuses;
    std::vector<ari::PresentParameters> resets; // every reset and creation

private:
    ari::OpStatus scripted(const ari::PresentParameters& parameters)
    {
        resets.push_back(parameters);
        if (resetStatuses.empty()) {
            return ari::status::ok;
        }
        const ari::OpStatus status = resetStatuses.front();
        resetStatuses.pop_front();
        return status;
    }

    void released(ari::Resource& resource)
    {
        std::lock_guard lock(mutex);
        ++releases[static_cast<size_t>(resource.type)];
        resource.nativeHandle = nullptr;
    }

    std::vector<Ran> ran_;
};

} // namespace MooTest
