// A stand-in for the capture tool's library: the nine table entries the
// client calls, recording what they are asked.

#include <cstring>

#include "../../internal/renderdoc_api.h"
#include "fake_renderdoc.h"

namespace {

using OV::RenderDoc::internal::ApiTable;

FakeRenderDocRecord record;
ApiTable table;

void setFocusToggleKeys(int*, int)
{
    ++record.keyCalls;
}
void setCaptureKeys(int*, int)
{
    ++record.keyCalls;
}
void maskOverlayBits(uint32_t, uint32_t)
{
    ++record.maskCalls;
}
void shutdownApi()
{
    ++record.shutdowns;
}
void setCaptureFilePathTemplate(const char* pathTemplate)
{
    record.pathTemplate = pathTemplate;
}
uint32_t getNumCaptures()
{
    return static_cast<uint32_t>(record.captures.size());
}

uint32_t getCapture(uint32_t index, char* fileName, uint32_t* pathLength, uint64_t* timestamp)
{
    if (index >= record.captures.size()) {
        return 0;
    }
    const std::string& name = record.captures[index];
    if (fileName != nullptr) {
        std::memcpy(fileName, name.c_str(), name.size() + 1);
    }
    if (pathLength != nullptr) {
        *pathLength = static_cast<uint32_t>(name.size() + 1);
    }
    if (timestamp != nullptr) {
        *timestamp = 0;
    }
    return 1;
}

uint32_t launchReplayUI(uint32_t, const char* commandLine)
{
    record.launches.push_back(commandLine != nullptr ? commandLine : "<none>");
    return static_cast<uint32_t>(record.launchedProcessId);
}

void triggerMultiFrameCapture(uint32_t frames)
{
    record.pendingFrames += frames;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int RENDERDOC_GetAPI(int version, void** out)
{
    record.apiVersionAsked = version;
    if (record.refuseVersion || version != OV::RenderDoc::internal::kApiVersion_1_4_1) {
        return 0;
    }
    table = ApiTable{};
    table.SetFocusToggleKeys = &setFocusToggleKeys;
    table.SetCaptureKeys = &setCaptureKeys;
    table.MaskOverlayBits = &maskOverlayBits;
    table.Shutdown = &shutdownApi;
    table.SetCaptureFilePathTemplate = &setCaptureFilePathTemplate;
    table.GetNumCaptures = &getNumCaptures;
    table.GetCapture = &getCapture;
    table.LaunchReplayUI = &launchReplayUI;
    table.TriggerMultiFrameCapture = &triggerMultiFrameCapture;
    *out = &table;
    return 1;
}

extern "C" __attribute__((visibility("default"))) FakeRenderDocRecord* fakeRenderDocRecord()
{
    return &record;
}
