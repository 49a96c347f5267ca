#pragma once

#include "win32/win32.h"
#include "windowing/window.h"

namespace OV::Windowing {

// Client rectangle -> outer window rectangle for a style at the DPI of a
// monitor / of a window; true when the system call succeeded.
bool adjustClientRectForMonitorDpi(Render::Rect& rect, uint32_t style, uint32_t exStyle, win32::HMONITOR monitor);
bool adjustClientRectForWindowDpi(Render::Rect& rect, uint32_t style, uint32_t exStyle, win32::HWND hwnd);

// The client area of a window on screen.
Render::Rect clientAreaOnScreen(win32::HWND hwnd);

// WM_GETMINMAXINFO from a window's size limits.
void fillMinMaxInfo(const SizeLimits& limits, win32::HWND hwnd, win32::MINMAXINFO& info);

inline Render::Rect toRect(const win32::RECT& r)
{
    return {r.left, r.top, r.right, r.bottom};
}
inline win32::RECT toRECT(const Render::Rect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

class Win32Window final : public Window {
public:
    static constexpr int kPlatformType = 1;

    void* handle() const override { return hwnd_; }
    bool pollGeometry() override;
    bool setTitle(std::u16string_view title) override;
    void applyWindowGeometry(Render::Rect& clientRect, WindowFlags flags, bool force) override;
    void clearToBlack() override;
    void bringToForeground() override;
    bool isValid() const override;
    void setHandle(void* handle) override { hwnd_ = static_cast<win32::HWND>(handle); }
    void destroyHandle() override;
    int platformType() const override { return kPlatformType; }
    DpiInfo dpiInfo() const override;

    // Always false: the caller goes on with its own processing.
    bool handleMessage(win32::HWND hwnd, uint32_t message, win32::WPARAM& wParam, win32::LPARAM& lParam);

    void forceForeground();

    win32::HWND hwnd() const { return hwnd_; }
    void setShowCommand(int32_t command) { showCommand_ = command; }
    bool shown() const { return shown_; }
    // True while applyWindowGeometry runs, so message handlers can tell the
    // window's own changes from the user's.
    bool applying() const { return applying_; }
    bool inSizeMove() const { return inSizeMove_; }

private:
    void handleSize(win32::WPARAM kind, win32::LPARAM lParam);

    win32::HWND hwnd_ = nullptr;
    int32_t showCommand_ = 0;
    bool shown_ = false;
    bool applying_ = false;
    bool inSizeMove_ = false;
    bool lastReportedSizeMove_ = false;
    Render::Rect sizeMoveStartRect_;
};

} // namespace OV::Windowing
