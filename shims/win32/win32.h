#pragma once

// An in-process window system: the window, monitor, cursor, raw-input, tray
// and display-settings calls the client makes, served from one model held in
// this process (see README.md). Names, constants and structure layouts are
// those the client's window code is written against.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace WinSync {
class Clock;
}

namespace win32 {

using BOOL = int32_t;
using LONG = int32_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using WORD = uint16_t;
using USHORT = uint16_t;
using ULONG = uint32_t;
using HRESULT = int32_t;
using WPARAM = uint64_t;
using LPARAM = int64_t;
using LRESULT = int64_t;

struct WindowObject;
struct MonitorObject;
using HWND = WindowObject*;
using HMONITOR = MonitorObject*;
using HDC = void*;
using HBRUSH = void*;
using HICON = void*;
using HINSTANCE = void*;
using HMODULE = void*;
using HRAWINPUT = void*;
using HANDLE = void*;

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
    bool operator==(const RECT&) const = default;
};
struct POINT {
    LONG x = 0;
    LONG y = 0;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Window styles.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;

// Messages.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_SETTINGCHANGE = 0x001A;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_DISPLAYCHANGE = 0x007E;
inline constexpr UINT WM_INPUT = 0x00FF;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_XBUTTONDOWN = 0x020B;
inline constexpr UINT WM_XBUTTONUP = 0x020C;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
inline constexpr UINT WM_EXITSIZEMOVE = 0x0232;
inline constexpr UINT WM_DPICHANGED = 0x02E0;
inline constexpr UINT WM_WTSSESSION_CHANGE = 0x02B1;
inline constexpr UINT WM_USER = 0x0400;

inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;
inline constexpr WPARAM SIZE_MAXSHOW = 3;
inline constexpr WPARAM SIZE_MAXHIDE = 4;
inline constexpr WORD WA_INACTIVE = 0;
inline constexpr WORD WA_ACTIVE = 1;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_RESTORE = 0xF120;
inline constexpr UINT SPI_SETWORKAREA = 0x002F;
inline constexpr WPARAM WTS_SESSION_LOCK = 7;
inline constexpr WPARAM WTS_SESSION_UNLOCK = 8;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

// SetWindowPos.
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Monitors.
inline constexpr DWORD MONITOR_DEFAULTTONULL = 0;
inline constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
inline constexpr DWORD MONITORINFOF_PRIMARY = 1;
inline constexpr int MDT_EFFECTIVE_DPI = 0;
inline constexpr int MDT_RAW_DPI = 2;
inline constexpr DWORD ENUM_CURRENT_SETTINGS = 0xFFFFFFFF;
inline constexpr DWORD DMDO_DEFAULT = 0;
inline constexpr DWORD DMDO_90 = 1;
inline constexpr DWORD DMDO_180 = 2;
inline constexpr DWORD DMDO_270 = 3;

struct MONITORINFOEXW {
    DWORD cbSize = 0;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags = 0;
    char16_t szDevice[32] = {};
};
static_assert(sizeof(MONITORINFOEXW) == 104);

struct DEVMODEW {
    char16_t dmDeviceName[32] = {};
    WORD dmSpecVersion = 0;
    WORD dmDriverVersion = 0;
    WORD dmSize = 0;
    WORD dmDriverExtra = 0;
    DWORD dmFields = 0;
    POINT dmPosition;
    DWORD dmDisplayOrientation = 0;
    DWORD dmDisplayFixedOutput = 0;
    int16_t dmColor = 0, dmDuplex = 0, dmYResolution = 0, dmTTOption = 0, dmCollate = 0;
    char16_t dmFormName[32] = {};
    WORD dmLogPixels = 0;
    DWORD dmBitsPerPel = 0;
    DWORD dmPelsWidth = 0;
    DWORD dmPelsHeight = 0;
    DWORD dmDisplayFlags = 0;
    DWORD dmDisplayFrequency = 0;
    DWORD dmICMMethod = 0, dmICMIntent = 0, dmMediaType = 0, dmDitherType = 0, dmReserved1 = 0, dmReserved2 = 0;
    DWORD dmPanningWidth = 0;
    DWORD dmPanningHeight = 0;
};
static_assert(sizeof(DEVMODEW) == 220);

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = 0;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

// Display settings.
inline constexpr DWORD CDS_FULLSCREEN = 0x00000004;
inline constexpr DWORD CDS_RESET = 0x40000000;
inline constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
inline constexpr LONG DISP_CHANGE_FAILED = -1;

// GDI.
inline constexpr int BITSPIXEL = 12;

// ChildWindowFromPointEx.
inline constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
inline constexpr UINT CWP_SKIPDISABLED = 0x0002;
inline constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;

// Raw input.
inline constexpr UINT RID_INPUT = 0x10000003;
inline constexpr DWORD RIM_TYPEMOUSE = 0;
inline constexpr DWORD RIM_TYPEKEYBOARD = 1;
inline constexpr USHORT MOUSE_MOVE_RELATIVE = 0;
inline constexpr USHORT MOUSE_MOVE_ABSOLUTE = 1;
inline constexpr USHORT RI_MOUSE_LEFT_BUTTON_DOWN = 0x0001;
inline constexpr USHORT RI_MOUSE_LEFT_BUTTON_UP = 0x0002;
inline constexpr USHORT RI_MOUSE_RIGHT_BUTTON_DOWN = 0x0004;
inline constexpr USHORT RI_MOUSE_RIGHT_BUTTON_UP = 0x0008;
inline constexpr USHORT RI_MOUSE_MIDDLE_BUTTON_DOWN = 0x0010;
inline constexpr USHORT RI_MOUSE_MIDDLE_BUTTON_UP = 0x0020;
inline constexpr USHORT RI_MOUSE_WHEEL = 0x0400;

struct RAWINPUTHEADER {
    DWORD dwType = 0;
    DWORD dwSize = 0;
    HANDLE hDevice = nullptr;
    WPARAM wParam = 0;
};
struct RAWMOUSE {
    USHORT usFlags = 0;
    union {
        ULONG ulButtons = 0;
        struct {
            USHORT usButtonFlags;
            USHORT usButtonData;
        };
    };
    ULONG ulRawButtons = 0;
    LONG lLastX = 0;
    LONG lLastY = 0;
    ULONG ulExtraInformation = 0;
};
struct RAWINPUT {
    RAWINPUTHEADER header;
    RAWMOUSE mouse;
};
static_assert(sizeof(RAWINPUTHEADER) == 24);
static_assert(sizeof(RAWINPUT) == 48);

struct RAWINPUTDEVICE {
    USHORT usUsagePage = 0;
    USHORT usUsage = 0;
    DWORD dwFlags = 0;
    HWND hwndTarget = nullptr;
};

// Virtual keys the client's code names.
inline constexpr UINT VK_LBUTTON = 0x01;
inline constexpr UINT VK_RBUTTON = 0x02;
inline constexpr UINT VK_MBUTTON = 0x04;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_LSHIFT = 0xA0;
inline constexpr UINT VK_RSHIFT = 0xA1;
inline constexpr UINT VK_LCONTROL = 0xA2;
inline constexpr UINT VK_LMENU = 0xA4;
inline constexpr UINT MAPVK_VK_TO_VSC = 0;

// Tray.
inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_DELETE = 2;
inline constexpr UINT NIF_ICON = 0x02;
inline constexpr UINT NIF_INFO = 0x10;

struct NOTIFYICONDATAW {
    DWORD cbSize = 0;
    HWND hWnd = nullptr;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    HICON hIcon = nullptr;
    char16_t szTip[128] = {};
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    char16_t szInfo[256] = {};
    UINT uTimeout = 0;
    char16_t szInfoTitle[64] = {};
    DWORD dwInfoFlags = 0;
    uint8_t guidItem[16] = {};
    HICON hBalloonIcon = nullptr;
};
static_assert(sizeof(NOTIFYICONDATAW) == 976);

// Window flashing.
struct FLASHWINFO {
    UINT cbSize = sizeof(FLASHWINFO);
    HWND hwnd = nullptr;
    DWORD dwFlags = 0;
    UINT uCount = 0;
    DWORD dwTimeout = 0;
};

// The taskbar button of a window (the COM taskbar list).
class ITaskbarList3 {
public:
    virtual ULONG Release() = 0;
    virtual HRESULT SetProgressState(HWND hwnd, int flags) = 0;
    virtual HRESULT SetProgressValue(HWND hwnd, uint64_t completed, uint64_t total) = 0;

protected:
    virtual ~ITaskbarList3() = default;
};
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);

// Message boxes.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// ---------------------------------------------------------------- windows
struct WNDCLASSW {
    WNDPROC lpfnWndProc = nullptr;
    std::u16string className;
};
bool RegisterClassW(const WNDCLASSW& windowClass);
HWND CreateWindowExW(DWORD exStyle, std::u16string_view className, std::u16string_view title, DWORD style, int x, int y,
                     int width, int height, HWND parent = nullptr);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL SetWindowTextW(HWND hwnd, std::u16string_view text);
LONG GetWindowLongW(HWND hwnd, int index);
LONG SetWindowLongW(HWND hwnd, int index, LONG value);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL ShowWindow(HWND hwnd, int command);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
HWND GetDesktopWindow();
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
BOOL BringWindowToTop(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
DWORD GetCurrentThreadId();
BOOL AttachThreadInput(DWORD attachThread, DWORD toThread, BOOL attach);
BOOL FlashWindowEx(const FLASHWINFO* info);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);

// ---------------------------------------------------------------- messages
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
inline constexpr UINT SMTO_ABORTIFHUNG = 0x0002;
// Served at once on the owner thread; from another thread, when the owner
// pumps. Answers 0 (time-out) when the owner does not pump in time.
LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            uint64_t* result);
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;
// Serves messages sent from other threads, then takes the calling thread's
// next posted message, else a due timer's WM_TIMER.
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
LRESULT DispatchMessageW(const MSG* msg);
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
uint64_t SetTimer(HWND hwnd, uint64_t id, UINT elapseMs);
BOOL KillTimer(HWND hwnd, uint64_t id);
void Sleep(DWORD ms);
DWORD GetTickCount();
uint64_t GetTickCount64();

// ---------------------------------------------------------------- monitors
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFOEXW* info);
BOOL EnumDisplaySettingsW(const char16_t* deviceName, DWORD modeNum, DEVMODEW* mode);
LONG ChangeDisplaySettingsExW(const char16_t* deviceName, DEVMODEW* mode, HWND hwnd, DWORD flags, void* param);
inline constexpr int SM_CMONITORS = 80;
int GetSystemMetrics(int index);

// The optional DPI functions of newer systems, each null when the system
// lacks it (tests install them).
struct DpiFunctions {
    BOOL (*adjustWindowRectExForDpi)(RECT* rect, DWORD style, BOOL menu, DWORD exStyle, UINT dpi) = nullptr;
    UINT (*getDpiForWindow)(HWND hwnd) = nullptr;
    HRESULT (*getDpiForMonitor)(HMONITOR monitor, int type, UINT* dpiX, UINT* dpiY) = nullptr;
};
DpiFunctions dpiFunctions();
// The functions as the system's own implementation answers them, for tests
// that install them.
BOOL systemAdjustWindowRectExForDpi(RECT* rect, DWORD style, BOOL menu, DWORD exStyle, UINT dpi);
UINT systemGetDpiForWindow(HWND hwnd);
HRESULT systemGetDpiForMonitor(HMONITOR monitor, int type, UINT* dpiX, UINT* dpiY);

// ---------------------------------------------------------------- cursor, GDI
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
BOOL ClipCursor(const RECT* rect);
// The cursor shows while its display count is 0 or more; answers the count.
int ShowCursor(BOOL show);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
int GetDeviceCaps(HDC dc, int index);
HBRUSH CreateSolidBrush(DWORD colour);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

// ---------------------------------------------------------------- input
UINT GetRawInputData(HRAWINPUT rawInput, UINT command, void* data, UINT* size, UINT headerSize);
BOOL RegisterRawInputDevices(const RAWINPUTDEVICE* devices, UINT count, UINT size);
UINT MapVirtualKeyW(UINT code, UINT mapType);

// ---------------------------------------------------------------- shell, COM, modules
BOOL Shell_NotifyIconW(DWORD message, const NOTIFYICONDATAW* data);
HRESULT createTaskbarList(ITaskbarList3** out);
// The system's message for a result code with its line break, or empty.
std::u16string systemMessageFor(HRESULT result);
HMODULE GetModuleHandleW(const char16_t* name);
HICON LoadIconW(HINSTANCE instance, uintptr_t resourceId);
BOOL WTSRegisterSessionNotification(HWND hwnd, DWORD flags);
int MessageBoxW(HWND hwnd, std::u16string_view text, std::u16string_view caption, UINT type);
DWORD GetLastError();
void SetLastError(DWORD error);

// SIGINT and SIGTERM post WM_CLOSE to the first window created.
void installCloseSignals();

// ---------------------------------------------------------------- for tests
namespace testing {

// One recorded call: its name and its integer arguments in order.
struct Call {
    std::string name;
    std::vector<int64_t> args;
};

struct Monitor {
    RECT rect;
    RECT work;
    DWORD flags = 0;
    std::u16string deviceName;
    UINT dpi = 96;
    UINT rawDpi = 96;
    DWORD orientation = DMDO_DEFAULT;
    bool hasSettings = true;
};

// Back to one 1920x1080 primary monitor with a 40-pixel task bar, no
// windows, no records, no knobs, the system clock.
void reset();
void setClock(WinSync::Clock* clock);

std::vector<Call> calls();
std::vector<Call> callsNamed(std::string_view name);
void clearCalls();

// Replaces the monitor list; old handles stay valid when their index still
// exists. invalidateMonitors makes every handle handed out so far unknown.
void setMonitors(std::vector<Monitor> monitors);
std::vector<Monitor> monitors();
void invalidateMonitors();
void setDpiFunctions(const DpiFunctions& functions);
// Sends WM_DISPLAYCHANGE / WM_SETTINGCHANGE(SPI_SETWORKAREA) to every window.
void announceDisplayChange();
void announceWorkAreaChange();
void announceSessionLock(bool locked);

// Another application's window takes the foreground; the next `refusals`
// calls of SetForegroundWindow fail.
void giveForegroundToOtherApplication();
void refuseForeground(int refusals);
// A shown window normally becomes the foreground window; off, it does not.
void setShowTakesForeground(bool takes);
// The user deactivates the window (another application comes to the front).
void deactivate(HWND hwnd);

// Interactive size/move loop.
void beginSizeMove(HWND hwnd);
void sizeMoveTo(HWND hwnd, const RECT& clientOnScreen);
void endSizeMove(HWND hwnd);
// The window's outer rectangle moves without the program asking.
void moveWindowOutside(HWND hwnd, const RECT& windowRect);

void setCursorPos(POINT point);
RECT cursorClip();
// A window of another application, on top, covering `rect`.
HWND addOverlay(const RECT& rect, DWORD exStyle);
void setWindowEnabled(HWND hwnd, bool enabled);

// Raw input records; the handle stays valid until reset.
HRAWINPUT injectRawInput(const RAWINPUT& record);
// Reports `size` for the record instead of 48 / fails the size query.
void setRawInputReportedSize(HRAWINPUT rawInput, UINT size);
void failRawInputSizeQuery(HRAWINPUT rawInput);
void failRawInputRegistration(bool fail);

void failChangeDisplaySettings(bool fail);
void failTaskbarList(HRESULT result);
void failNotifyIcon(bool fail);
struct TrayBalloon {
    std::u16string title;
    std::u16string text;
    UINT flags = 0;
    HICON icon = nullptr;
};
std::vector<TrayBalloon> trayIcons();
// Answers message boxes; without one the box gives IDOK.
void setMessageBoxResponder(std::function<int(std::u16string_view text, std::u16string_view caption, UINT type)>);

} // namespace testing
} // namespace win32
