#include "moo/frame_capture.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <vector>

#include "cstdmf/background_task.h"
#include "cstdmf/bg_task_manager.h"
#include "cstdmf/log.h"
#include "cstdmf/string_conversion.h"
#include "moo/internal/renderdoc_api.h"
#include "win32/library.h"

namespace OV {

bool isProcessAlive(int32_t processId)
{
    if (processId <= 0) {
        return false;
    }
    return kill(processId, 0) == 0 || errno == EPERM;
}

namespace RenderDoc {
namespace {

using internal::ApiTable;

struct State {
    ~State()
    {
        captureFolder.clear();
        if (api != nullptr && api->Shutdown != nullptr) {
            api->Shutdown();
        }
        if (library != nullptr) {
            win32::FreeLibrary(library);
        }
    }

    win32::HMODULE library = nullptr;
    internal::GetApiFunction getApi = nullptr;
    ApiTable* api = nullptr;
    std::u16string captureFolder;
    int32_t replayProcessId = -1;
};

std::unique_ptr<State> state;

std::string toUtf8(std::u16string_view wide)
{
    std::string narrow;
    ov_wideToUtf8String(wide, narrow);
    return narrow;
}

std::u16string toWide(std::string_view narrow)
{
    std::u16string wide;
    ov_utf8ToWideString(narrow, wide);
    return wide;
}

// Opens a capture in the replay program once the capture has had time to
// be written.
class OpenCaptureTask final : public BackgroundTask {
public:
    explicit OpenCaptureTask(uint32_t captureIndex) : captureIndex_(captureIndex) {}

    void doMainThreadTask(TaskManager& manager) override
    {
        if (framesToWait_ > 0) {
            --framesToWait_;
            manager.addMainThreadTask(BackgroundTaskPtr(this));
            return;
        }
        if (state == nullptr || state->api == nullptr || isProcessAlive(state->replayProcessId)) {
            return;
        }
        const std::optional<std::u16string> path = capturePath(captureIndex_);
        const std::string commandLine = path.has_value() ? toUtf8(*path) : std::string();
        state->replayProcessId =
            static_cast<int32_t>(state->api->LaunchReplayUI(1, path.has_value() ? commandLine.c_str() : nullptr));
    }

private:
    uint32_t captureIndex_;
    int32_t framesToWait_ = kFramesBeforeOpening;
};

} // namespace

bool init(std::string_view captureFolder)
{
    if (state != nullptr) {
        return false;
    }
    state = std::make_unique<State>();
    state->library = win32::LoadLibraryA("renderdoc.dll");
    if (state->library == nullptr) {
        state.reset();
        return false;
    }
    // A missing entry or a refused version keeps the library and the record,
    // so a later init answers false at once.
    state->getApi =
        reinterpret_cast<internal::GetApiFunction>(win32::GetProcAddress(state->library, "RENDERDOC_GetAPI"));
    void* table = nullptr;
    if (state->getApi == nullptr || state->getApi(internal::kApiVersion_1_4_1, &table) != 1 || table == nullptr) {
        return false;
    }
    OV_LOG_TEXT(Logging::Level::Info, "Other", "Renderdoc library found and initialized\n");
    state->api = static_cast<ApiTable*>(table);
    state->api->SetFocusToggleKeys(nullptr, 0);
    state->api->SetCaptureKeys(nullptr, 0);
    state->api->MaskOverlayBits(0, 0);

    std::string folder(captureFolder);
    std::replace(folder.begin(), folder.end(), '\\', '/');
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(folder), error);
    if (error) {
        OV_LOG(Logging::Level::Error, "Other", "RenderDoc: cannot make the capture folder '{}' absolute: {}\n",
               captureFolder, error.message());
        state.reset();
        return false;
    }
    state->captureFolder = toWide(absolute.lexically_normal().generic_string());
    while (state->captureFolder.size() > 1 && state->captureFolder.back() == u'/') {
        state->captureFolder.pop_back();
    }
    return true;
}

bool attached()
{
    return state != nullptr && state->api != nullptr;
}

void captureFrame()
{
    if (!attached()) {
        return;
    }
    const std::string folder = toUtf8(state->captureFolder);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directory(folder, error);
        if (error) {
            OV_LOG(Logging::Level::Error, "Other", "RenderDoc: cannot create the capture folder '{}': {}\n", folder,
                   error.message());
            return;
        }
    }
    state->api->SetCaptureFilePathTemplate((folder + "/multiframe").c_str());
    state->api->TriggerMultiFrameCapture(1);
    if (!isProcessAlive(state->replayProcessId)) {
        if (BgTaskManager* manager = BgTaskManager::instance()) {
            manager->addMainThreadTask(BackgroundTaskPtr(new OpenCaptureTask(state->api->GetNumCaptures())));
        }
    }
}

bool handleKey(int32_t key, int32_t repeatCount)
{
    if (key != kCaptureKey || repeatCount != 0) {
        return false;
    }
    captureFrame();
    return true;
}

std::optional<std::u16string> capturePath(uint32_t index)
{
    if (!attached()) {
        return std::nullopt;
    }
    uint32_t length = 0;
    if (state->api->GetCapture(index, nullptr, &length, nullptr) == 0 || length == 0) {
        return std::nullopt;
    }
    std::vector<char> name(length, '\0');
    if (state->api->GetCapture(index, name.data(), &length, nullptr) == 0) {
        return std::nullopt;
    }
    std::string text(name.data(), std::min<size_t>(length, name.size()));
    if (const size_t end = text.find('\0'); end != std::string::npos) {
        text.resize(end);
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(text, error);
    return toWide(error ? text : absolute.generic_string());
}

void shutdown()
{
    state.reset();
}

} // namespace RenderDoc
} // namespace OV
