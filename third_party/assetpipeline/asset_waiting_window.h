#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "assetpipeline/waiting_window_host.h"

namespace ZU {
class SimpleEvent;
}

// While the main thread waits for a blocking asset request it still serves its
// windows: the waiting window runs that wait, pumping the thread's messages
// until the request's event is signalled, and shows a small popup with an
// animated waiting text if the wait lasts. At most one exists per process.
namespace ZU::AssetWaitingWindow {

// The DPI of the popup's monitor.
using DpiQuery = int (*)(Host& host);

// Makes the window over host and creates it (shown at once); a second one
// while the first exists is an assertion failure.
void init(Host& host, DpiQuery dpiQuery);
// Deletes the window; the wait loop has closed its popup before.
void destroy();

// The popup's state machine and layout over its host.
class WindowImpl {
public:
    enum State : int32_t {
        Hidden = 0,      // created, no wait
        ShowPending = 1, // a wait began; shows if it lasts 100 ms
        Shown = 2,       // shown and animating
        HidePending = 3, // the wait ended; hides after 1 s unless a new wait begins
        Inactive = 4,    // not created yet, or the wait loop has ended
    };

    static constexpr int32_t showTimer = 57;
    static constexpr int32_t hideTimer = 58;
    static constexpr int32_t animationTimer = 59;

    explicit WindowImpl(Host& host);
    ~WindowImpl();
    WindowImpl(const WindowImpl&) = delete;
    WindowImpl& operator=(const WindowImpl&) = delete;

    // Creates the popup and shows it at once.
    void create();
    // Runs the wait loop on the calling thread until the event is signalled
    // (or a quit message arrives), then closes the popup.
    void waitForEvent(SimpleEvent& event);
    void close();
    // The popup's window procedure.
    void handleMessage(const Message& message);

    State state() const { return state_; }
    uint64_t frame() const { return frame_; }
    bool running() const { return running_; }
    bool suppressed() const { return suppressed_; }
    // The thread that made the window; only it may wait through it.
    std::thread::id ownerThread() const { return owner_; }

    static Layout layoutForDpi(int dpi);

private:
    bool init();
    void applyDpiLayout();
    void show();

    Host& host_;
    std::thread::id owner_;
    bool running_ = false;
    bool created_ = false;
    State state_ = Inactive;
    uint64_t frame_ = 0;
    bool suppressed_ = false;
};

namespace Detail {
extern std::unique_ptr<WindowImpl> pWindow;
extern DpiQuery dpiQuery;
} // namespace Detail

} // namespace ZU::AssetWaitingWindow
