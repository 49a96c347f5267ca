#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Works together with the RenderDoc graphics debugger when its library
// ("renderdoc.dll") is present: a key press captures one frame into a
// folder and, a few frames later, opens it in the replay program unless
// that still runs. Main thread only.
namespace OV {

// A process id of 0 or below is never alive.
bool isProcessAlive(int32_t processId);

namespace RenderDoc {

inline constexpr int32_t kCaptureKey = 88; // F12
inline constexpr int32_t kFramesBeforeOpening = 5;

// True when the library is now attached; false silently without it, and
// false (logged) when the folder cannot be made absolute.
bool init(std::string_view captureFolder);
bool attached();
// Captures one frame; nothing when not attached or the folder cannot be
// created (logged).
void captureFrame();
// The key handling's hook: the capture key going down captures a frame.
bool handleKey(int32_t key, int32_t repeatCount);
// The file of a capture of this run.
std::optional<std::u16string> capturePath(uint32_t index);
void shutdown();

} // namespace RenderDoc
} // namespace OV
