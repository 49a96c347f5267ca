#pragma once

#include <cstdint>
#include <string_view>

#include "win32/win32.h"

namespace os {

// Draws the player's attention while the client is in the background: the
// main window's taskbar button and a tray balloon with translated texts.
// One exists, from just after the main window until shutdown.
class Notification {
public:
    static constexpr uint32_t kIconId = 103;
    static constexpr size_t kTitleUnits = 63;
    static constexpr size_t kTextUnits = 255;

    explicit Notification(win32::HWND hwnd);
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;
    ~Notification();

    static Notification* instance();

    // Refused (logged) while an earlier balloon is still shown.
    void showBalloon(const char* titleKey, const char* textKey);

    win32::HWND hwnd() const { return hwnd_; }
    // Null when the taskbar interface could not be created.
    win32::ITaskbarList3* taskbar() const { return taskbar_; }
    bool balloonShown() const { return balloonShown_; }
    void setBalloonShown(bool shown) { balloonShown_ = shown; }
    uint32_t iconId() const { return iconId_; }

private:
    win32::HWND hwnd_;
    win32::ITaskbarList3* taskbar_ = nullptr;
    bool balloonShown_ = false;
    uint32_t iconId_ = kIconId;
};

} // namespace os
