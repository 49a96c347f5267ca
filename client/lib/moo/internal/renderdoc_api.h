#pragma once

#include <cstdint>

// The function table of the capture tool's in-application interface,
// version 1.4.1, in its published order. Only the entries this program
// calls have their types; the others keep their places.
namespace OV::RenderDoc::internal {

inline constexpr int kApiVersion_1_4_1 = 10401;

using InputButton = int;

struct ApiTable {
    void* GetAPIVersion;
    void* SetCaptureOptionU32;
    void* SetCaptureOptionF32;
    void* GetCaptureOptionU32;
    void* GetCaptureOptionF32;
    void (*SetFocusToggleKeys)(InputButton* keys, int count);
    void (*SetCaptureKeys)(InputButton* keys, int count);
    void* GetOverlayBits;
    void (*MaskOverlayBits)(uint32_t andMask, uint32_t orMask);
    void (*Shutdown)();
    void* UnloadCrashHandler;
    void (*SetCaptureFilePathTemplate)(const char* pathTemplate);
    void* GetCaptureFilePathTemplate;
    uint32_t (*GetNumCaptures)();
    uint32_t (*GetCapture)(uint32_t index, char* fileName, uint32_t* pathLength, uint64_t* timestamp);
    void* TriggerCapture;
    void* IsTargetControlConnected;
    uint32_t (*LaunchReplayUI)(uint32_t connectTargetControl, const char* commandLine);
    void* SetActiveWindow;
    void* StartFrameCapture;
    void* IsFrameCapturing;
    void* EndFrameCapture;
    void (*TriggerMultiFrameCapture)(uint32_t frames);
    void* SetCaptureFileComments;
    void* DiscardFrameCapture;
};

using GetApiFunction = int (*)(int version, void** table);

} // namespace OV::RenderDoc::internal
