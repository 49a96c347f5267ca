#include "win32/win32.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "winsync/perf_clock.h"

namespace win32 {

struct WindowObject {
    WNDPROC proc = nullptr;
    std::u16string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT windowRect;
    RECT normalRect;
    bool alive = true;
    bool enabled = true;
    bool foreign = false;
    DWORD thread = 0;
};

struct MonitorObject {
    size_t index = 0;
    bool valid = true;
};

namespace {

constexpr DWORD kForeignThread = 0x7FFF0000;
constexpr LONG kIconicPosition = -32000;

struct Timer {
    HWND hwnd;
    uint64_t id;
    UINT elapseMs;
    uint64_t dueMs;
    DWORD thread;
};

struct RawRecord {
    RAWINPUT record;
    UINT reportedSize = sizeof(RAWINPUT);
    bool failSizeQuery = false;
};

struct SentMessage {
    MSG msg;
    LRESULT result = 0;
    bool done = false;
};

struct State {
    std::vector<std::unique_ptr<WindowObject>> windows;
    std::map<std::u16string, WNDPROC> classes;
    std::vector<testing::Monitor> monitors;
    std::vector<std::unique_ptr<MonitorObject>> monitorHandles;
    std::vector<testing::Call> calls;
    DpiFunctions dpiFunctions;
    HWND foreground = nullptr;
    HWND focus = nullptr;
    HWND mainWindow = nullptr;
    int foregroundRefusals = 0;
    bool showTakesForeground = true;
    POINT cursor{960, 540};
    int cursorDisplayCount = 0;
    RECT clip;
    std::vector<std::unique_ptr<RawRecord>> rawRecords;
    bool failRawRegistration = false;
    bool failDisplaySettings = false;
    HRESULT taskbarResult = S_OK;
    bool failNotifyIcon = false;
    std::vector<testing::TrayBalloon> tray;
    std::function<int(std::u16string_view, std::u16string_view, UINT)> messageBoxResponder;
    std::map<DWORD, std::deque<MSG>> posted;
    std::vector<Timer> timers;
    WinSync::Clock* clock = &WinSync::Clock::system();
};

std::recursive_mutex stateMutex;
State& state()
{
    static State instance = [] {
        State initial;
        initial.monitors = {
            testing::Monitor{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, MONITORINFOF_PRIMARY, u"\\\\.\\DISPLAY1"}};
        return initial;
    }();
    return instance;
}

// Messages sent across threads wait here for their owner to pump.
std::mutex sentMutex;
std::condition_variable sentDone;
std::map<DWORD, std::deque<std::shared_ptr<SentMessage>>> sentQueues;

std::atomic<bool> closeRequested{false};
std::atomic<DWORD> nextThreadId{1};
thread_local DWORD threadId = 0;
thread_local DWORD lastError = 0;

using Lock = std::lock_guard<std::recursive_mutex>;

void record(std::string name, std::vector<int64_t> args = {})
{
    Lock lock(stateMutex);
    state().calls.push_back({std::move(name), std::move(args)});
}

int64_t handleValue(const void* handle)
{
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(handle));
}

bool isLive(HWND hwnd)
{
    if (hwnd == nullptr) {
        return false;
    }
    for (const auto& window : state().windows) {
        if (window.get() == hwnd) {
            return window->alive;
        }
    }
    return false;
}

LONG width(const RECT& r)
{
    return r.right - r.left;
}
LONG height(const RECT& r)
{
    return r.bottom - r.top;
}

// Frame of a window style at a DPI; see the README's table.
RECT frameInsets(DWORD style, UINT dpi)
{
    LONG border = 0;
    if ((style & WS_THICKFRAME) != 0) {
        border = 8;
    } else if ((style & WS_BORDER) != 0) {
        border = 3;
    }
    const LONG caption = (style & WS_CAPTION) == WS_CAPTION ? 23 : 0;
    const auto scale = [dpi](LONG v) { return static_cast<LONG>((static_cast<int64_t>(v) * dpi + 48) / 96); };
    return RECT{-scale(border), -scale(border + caption), scale(border), scale(border)};
}

int64_t squaredDistanceToRect(const RECT& r, POINT p)
{
    const int64_t dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
    const int64_t dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

int64_t overlapArea(const RECT& a, const RECT& b)
{
    const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

HMONITOR monitorHandle(size_t index)
{
    auto& handles = state().monitorHandles;
    for (const auto& handle : handles) {
        if (handle->valid && handle->index == index) {
            return handle.get();
        }
    }
    handles.push_back(std::make_unique<MonitorObject>(MonitorObject{index, true}));
    return handles.back().get();
}

const testing::Monitor* monitorOf(HMONITOR monitor)
{
    for (const auto& handle : state().monitorHandles) {
        if (handle.get() == monitor) {
            if (!handle->valid || handle->index >= state().monitors.size()) {
                return nullptr;
            }
            return &state().monitors[handle->index];
        }
    }
    return nullptr;
}

HMONITOR monitorFromRectLocked(const RECT& rect, DWORD flags)
{
    const auto& monitors = state().monitors;
    int64_t bestArea = 0;
    int best = -1;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int64_t area = overlapArea(rect, monitors[i].rect);
        if (area > bestArea) {
            bestArea = area;
            best = static_cast<int>(i);
        }
    }
    if (best < 0 && flags != MONITOR_DEFAULTTONULL && !monitors.empty()) {
        if (flags == MONITOR_DEFAULTTOPRIMARY) {
            best = 0;
            for (size_t i = 0; i < monitors.size(); ++i) {
                if ((monitors[i].flags & MONITORINFOF_PRIMARY) != 0) {
                    best = static_cast<int>(i);
                    break;
                }
            }
        } else {
            const POINT centre{rect.left + width(rect) / 2, rect.top + height(rect) / 2};
            int64_t bestDistance = INT64_MAX;
            for (size_t i = 0; i < monitors.size(); ++i) {
                const int64_t distance = squaredDistanceToRect(monitors[i].rect, centre);
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = static_cast<int>(i);
                }
            }
        }
    }
    return best < 0 ? nullptr : monitorHandle(static_cast<size_t>(best));
}

UINT windowDpi(HWND hwnd)
{
    const testing::Monitor* monitor = monitorOf(monitorFromRectLocked(hwnd->windowRect, MONITOR_DEFAULTTONEAREST));
    return monitor != nullptr ? monitor->dpi : 96;
}

RECT clientOnScreen(HWND hwnd)
{
    if ((hwnd->style & WS_MINIMIZE) != 0) {
        return RECT{kIconicPosition, kIconicPosition, kIconicPosition, kIconicPosition};
    }
    const RECT insets = frameInsets(hwnd->style, windowDpi(hwnd));
    RECT client{hwnd->windowRect.left - insets.left, hwnd->windowRect.top - insets.top,
                hwnd->windowRect.right - insets.right, hwnd->windowRect.bottom - insets.bottom};
    client.right = std::max(client.right, client.left);
    client.bottom = std::max(client.bottom, client.top);
    return client;
}

DWORD currentThread()
{
    if (threadId == 0) {
        threadId = nextThreadId.fetch_add(1);
    }
    return threadId;
}

LRESULT callProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = nullptr;
    {
        Lock lock(stateMutex);
        if (!isLive(hwnd) || hwnd->foreign) {
            return 0;
        }
        proc = hwnd->proc;
    }
    return proc != nullptr ? proc(hwnd, message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

LPARAM sizeParam(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    return static_cast<LPARAM>((client.right & 0xFFFF) | ((client.bottom & 0xFFFF) << 16));
}

void deactivateLocked(HWND hwnd, bool minimized)
{
    callProc(hwnd, WM_ACTIVATE, WA_INACTIVE | (minimized ? 0x10000u : 0u), 0);
    callProc(hwnd, WM_KILLFOCUS, 0, 0);
}

// The window becomes foreground, active and focused.
void activate(HWND hwnd)
{
    HWND old = nullptr;
    {
        Lock lock(stateMutex);
        if (state().foreground == hwnd) {
            return;
        }
        old = state().foreground;
        state().foreground = hwnd;
        state().focus = hwnd;
    }
    if (old != nullptr) {
        deactivateLocked(old, false);
    }
    const bool iconic = IsIconic(hwnd) != 0;
    callProc(hwnd, WM_ACTIVATE, WA_ACTIVE | (iconic ? 0x10000u : 0u), 0);
    callProc(hwnd, WM_SETFOCUS, 0, 0);
}

void showIfHidden(HWND hwnd)
{
    bool wasHidden = false;
    {
        Lock lock(stateMutex);
        wasHidden = (hwnd->style & WS_VISIBLE) == 0;
        hwnd->style |= WS_VISIBLE;
    }
    if (wasHidden) {
        callProc(hwnd, WM_SHOWWINDOW, 1, 0);
    }
}

void takeForegroundOnShow(HWND hwnd)
{
    bool takes = false;
    {
        Lock lock(stateMutex);
        takes = state().showTakesForeground;
    }
    if (takes) {
        activate(hwnd);
    }
}

void minimize(HWND hwnd)
{
    {
        Lock lock(stateMutex);
        if ((hwnd->style & WS_MINIMIZE) != 0) {
            return;
        }
        if ((hwnd->style & WS_MAXIMIZE) == 0) {
            hwnd->normalRect = hwnd->windowRect;
        }
        hwnd->style = (hwnd->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
    }
    showIfHidden(hwnd);
    callProc(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    bool wasForeground = false;
    {
        Lock lock(stateMutex);
        wasForeground = state().foreground == hwnd;
        if (wasForeground) {
            state().foreground = nullptr;
            state().focus = nullptr;
        }
    }
    if (wasForeground) {
        deactivateLocked(hwnd, true);
    }
}

void maximize(HWND hwnd)
{
    {
        Lock lock(stateMutex);
        if ((hwnd->style & (WS_MAXIMIZE | WS_MINIMIZE)) == 0) {
            hwnd->normalRect = hwnd->windowRect;
        }
        const testing::Monitor* monitor = monitorOf(monitorFromRectLocked(
            (hwnd->style & WS_MINIMIZE) != 0 ? hwnd->normalRect : hwnd->windowRect, MONITOR_DEFAULTTONEAREST));
        if (monitor != nullptr) {
            hwnd->windowRect = monitor->work;
        }
        hwnd->style = (hwnd->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    }
    showIfHidden(hwnd);
    callProc(hwnd, WM_SIZE, SIZE_MAXIMIZED, sizeParam(hwnd));
    takeForegroundOnShow(hwnd);
}

void restore(HWND hwnd)
{
    bool changed = false;
    {
        Lock lock(stateMutex);
        changed = (hwnd->style & (WS_MAXIMIZE | WS_MINIMIZE)) != 0;
        if (changed) {
            hwnd->windowRect = hwnd->normalRect;
            hwnd->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
        }
    }
    showIfHidden(hwnd);
    if (changed) {
        callProc(hwnd, WM_SIZE, SIZE_RESTORED, sizeParam(hwnd));
    }
    takeForegroundOnShow(hwnd);
}

void closeSignalHandler(int)
{
    closeRequested.store(true);
}

void sendToAllWindows(UINT message, WPARAM wParam, LPARAM lParam)
{
    std::vector<HWND> targets;
    {
        Lock lock(stateMutex);
        for (const auto& window : state().windows) {
            if (window->alive && !window->foreign) {
                targets.push_back(window.get());
            }
        }
    }
    for (HWND hwnd : targets) {
        callProc(hwnd, message, wParam, lParam);
    }
}

void serveSentMessages()
{
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            std::lock_guard lock(sentMutex);
            auto& queue = sentQueues[currentThread()];
            if (queue.empty()) {
                return;
            }
            sent = queue.front();
            queue.pop_front();
        }
        const LRESULT result = callProc(sent->msg.hwnd, sent->msg.message, sent->msg.wParam, sent->msg.lParam);
        {
            std::lock_guard lock(sentMutex);
            sent->result = result;
            sent->done = true;
        }
        sentDone.notify_all();
    }
}

uint64_t nowMs()
{
    WinSync::Clock* clock = nullptr;
    {
        Lock lock(stateMutex);
        clock = state().clock;
    }
    return static_cast<uint64_t>(clock->counter() / (WinSync::Clock::kFrequency / 1000));
}

} // namespace

// ---------------------------------------------------------------- windows

bool RegisterClassW(const WNDCLASSW& windowClass)
{
    Lock lock(stateMutex);
    return state().classes.emplace(windowClass.className, windowClass.lpfnWndProc).second;
}

HWND CreateWindowExW(DWORD exStyle, std::u16string_view className, std::u16string_view title, DWORD style, int x, int y,
                     int cx, int cy, HWND parent)
{
    record("CreateWindowExW", {exStyle, style, x, y, cx, cy, handleValue(parent)});
    HWND hwnd = nullptr;
    {
        Lock lock(stateMutex);
        auto window = std::make_unique<WindowObject>();
        const auto found = state().classes.find(std::u16string(className));
        window->proc = found != state().classes.end() ? found->second : nullptr;
        window->title = title;
        window->style = style & ~WS_VISIBLE;
        // As the system does, a window with a dialog or sizing frame gets
        // the raised edge.
        window->exStyle = exStyle | ((style & (WS_THICKFRAME | 0x00400000u)) != 0 ? WS_EX_WINDOWEDGE : 0u);
        window->windowRect = RECT{x, y, x + cx, y + cy};
        window->normalRect = window->windowRect;
        window->thread = currentThread();
        hwnd = window.get();
        state().windows.push_back(std::move(window));
        if (state().mainWindow == nullptr) {
            state().mainWindow = hwnd;
        }
    }
    callProc(hwnd, WM_CREATE, 0, 0);
    if ((style & WS_VISIBLE) != 0) {
        ShowWindow(hwnd, SW_SHOW);
    }
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd)
{
    record("DestroyWindow", {handleValue(hwnd)});
    {
        Lock lock(stateMutex);
        if (!isLive(hwnd)) {
            lastError = 1400;
            return 0;
        }
    }
    callProc(hwnd, WM_DESTROY, 0, 0);
    Lock lock(stateMutex);
    hwnd->alive = false;
    if (state().foreground == hwnd) {
        state().foreground = nullptr;
    }
    if (state().focus == hwnd) {
        state().focus = nullptr;
    }
    std::erase_if(state().timers, [hwnd](const Timer& timer) { return timer.hwnd == hwnd; });
    return 1;
}

BOOL IsWindow(HWND hwnd)
{
    Lock lock(stateMutex);
    return isLive(hwnd) ? 1 : 0;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    Lock lock(stateMutex);
    return isLive(hwnd) && hwnd->enabled ? 1 : 0;
}

BOOL IsIconic(HWND hwnd)
{
    Lock lock(stateMutex);
    return isLive(hwnd) && (hwnd->style & WS_MINIMIZE) != 0 ? 1 : 0;
}

BOOL IsZoomed(HWND hwnd)
{
    Lock lock(stateMutex);
    return isLive(hwnd) && (hwnd->style & WS_MAXIMIZE) != 0 ? 1 : 0;
}

BOOL IsWindowVisible(HWND hwnd)
{
    Lock lock(stateMutex);
    return isLive(hwnd) && (hwnd->style & WS_VISIBLE) != 0 ? 1 : 0;
}

BOOL SetWindowTextW(HWND hwnd, std::u16string_view text)
{
    record("SetWindowTextW", {handleValue(hwnd)});
    Lock lock(stateMutex);
    if (!isLive(hwnd)) {
        lastError = 1400;
        return 0;
    }
    hwnd->title = text;
    return 1;
}

LONG GetWindowLongW(HWND hwnd, int index)
{
    Lock lock(stateMutex);
    if (!isLive(hwnd)) {
        lastError = 1400;
        return 0;
    }
    if (index == GWL_STYLE) {
        return static_cast<LONG>(hwnd->style);
    }
    return index == GWL_EXSTYLE ? static_cast<LONG>(hwnd->exStyle) : 0;
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value)
{
    record("SetWindowLongW", {handleValue(hwnd), index, static_cast<int64_t>(static_cast<DWORD>(value))});
    Lock lock(stateMutex);
    if (!isLive(hwnd)) {
        lastError = 1400;
        return 0;
    }
    DWORD* field = index == GWL_STYLE ? &hwnd->style : (index == GWL_EXSTYLE ? &hwnd->exStyle : nullptr);
    if (field == nullptr) {
        return 0;
    }
    const DWORD old = *field;
    *field = static_cast<DWORD>(value);
    return static_cast<LONG>(old);
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    record("SetWindowPos", {handleValue(hwnd), handleValue(insertAfter), x, y, cx, cy, flags});
    bool sizeChanged = false;
    {
        Lock lock(stateMutex);
        if (!isLive(hwnd)) {
            lastError = 1400;
            return 0;
        }
        RECT& target = (hwnd->style & WS_MINIMIZE) != 0 ? hwnd->normalRect : hwnd->windowRect;
        RECT next = target;
        if ((flags & SWP_NOMOVE) == 0) {
            next = RECT{x, y, x + width(target), y + height(target)};
        }
        if ((flags & SWP_NOSIZE) == 0) {
            next.right = next.left + cx;
            next.bottom = next.top + cy;
        }
        sizeChanged = width(next) != width(target) || height(next) != height(target);
        target = next;
        sizeChanged = sizeChanged && (hwnd->style & WS_MINIMIZE) == 0;
    }
    if ((flags & SWP_HIDEWINDOW) != 0) {
        ShowWindow(hwnd, SW_HIDE);
    }
    if ((flags & SWP_SHOWWINDOW) != 0) {
        showIfHidden(hwnd);
        if ((flags & SWP_NOACTIVATE) == 0) {
            takeForegroundOnShow(hwnd);
        }
    }
    if (sizeChanged) {
        callProc(hwnd, WM_SIZE, IsZoomed(hwnd) != 0 ? SIZE_MAXIMIZED : SIZE_RESTORED, sizeParam(hwnd));
    }
    return 1;
}

BOOL ShowWindow(HWND hwnd, int command)
{
    record("ShowWindow", {handleValue(hwnd), command});
    bool wasVisible = false;
    {
        Lock lock(stateMutex);
        if (!isLive(hwnd)) {
            return 0;
        }
        wasVisible = (hwnd->style & WS_VISIBLE) != 0;
    }
    switch (command) {
    case SW_HIDE:
        if (wasVisible) {
            {
                Lock lock(stateMutex);
                hwnd->style &= ~WS_VISIBLE;
            }
            callProc(hwnd, WM_SHOWWINDOW, 0, 0);
        }
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        minimize(hwnd);
        break;
    case SW_SHOWMAXIMIZED:
        maximize(hwnd);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        restore(hwnd);
        break;
    default:
        showIfHidden(hwnd);
        takeForegroundOnShow(hwnd);
        break;
    }
    return wasVisible ? 1 : 0;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    Lock lock(stateMutex);
    if (!isLive(hwnd)) {
        lastError = 1400;
        return 0;
    }
    const RECT client = clientOnScreen(hwnd);
    *rect = RECT{0, 0, width(client), height(client)};
    return 1;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    Lock lock(stateMutex);
    if (!isLive(hwnd)) {
        lastError = 1400;
        return 0;
    }
    if ((hwnd->style & WS_MINIMIZE) != 0) {
        *rect = RECT{kIconicPosition, kIconicPosition, kIconicPosition + 160, kIconicPosition + 28};
    } else {
        *rect = hwnd->windowRect;
    }
    return 1;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    Lock lock(stateMutex);
    if (!isLive(hwnd)) {
        return 0;
    }
    const RECT client = clientOnScreen(hwnd);
    point->x += client.left;
    point->y += client.top;
    return 1;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    Lock lock(stateMutex);
    if (!isLive(hwnd)) {
        return 0;
    }
    const RECT client = clientOnScreen(hwnd);
    point->x -= client.left;
    point->y -= client.top;
    return 1;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    Lock lock(stateMutex);
    if (!isLive(hwnd)) {
        return 0;
    }
    placement->showCmd = (hwnd->style & WS_MINIMIZE) != 0   ? SW_SHOWMINIMIZED
                         : (hwnd->style & WS_MAXIMIZE) != 0 ? SW_SHOWMAXIMIZED
                                                            : SW_SHOWNORMAL;
    placement->rcNormalPosition =
        (hwnd->style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0 ? hwnd->normalRect : hwnd->windowRect;
    return 1;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
    const RECT& r = placement->rcNormalPosition;
    record("SetWindowPlacement", {handleValue(hwnd), placement->showCmd, r.left, r.top, r.right, r.bottom});
    Lock lock(stateMutex);
    if (!isLive(hwnd)) {
        return 0;
    }
    hwnd->normalRect = r;
    if ((hwnd->style & (WS_MINIMIZE | WS_MAXIMIZE)) == 0) {
        hwnd->windowRect = r;
    }
    return 1;
}

HWND GetDesktopWindow()
{
    static WindowObject desktop;
    return &desktop;
}

HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags)
{
    Lock lock(stateMutex);
    if (parent != GetDesktopWindow()) {
        return nullptr;
    }
    // Later windows lie above earlier ones.
    for (auto it = state().windows.rbegin(); it != state().windows.rend(); ++it) {
        WindowObject& window = **it;
        if (!window.alive || ((flags & CWP_SKIPINVISIBLE) != 0 && (window.style & WS_VISIBLE) == 0) ||
            ((flags & CWP_SKIPDISABLED) != 0 && !window.enabled)) {
            continue;
        }
        const RECT& r = window.windowRect;
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
            return &window;
        }
    }
    return GetDesktopWindow();
}

HWND GetForegroundWindow()
{
    Lock lock(stateMutex);
    return state().foreground;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    record("SetForegroundWindow", {handleValue(hwnd)});
    {
        Lock lock(stateMutex);
        if (!isLive(hwnd)) {
            return 0;
        }
        if (state().foregroundRefusals > 0) {
            --state().foregroundRefusals;
            return 0;
        }
    }
    activate(hwnd);
    return 1;
}

BOOL BringWindowToTop(HWND hwnd)
{
    record("BringWindowToTop", {handleValue(hwnd)});
    return IsWindow(hwnd);
}

HWND SetFocus(HWND hwnd)
{
    record("SetFocus", {handleValue(hwnd)});
    HWND old = nullptr;
    {
        Lock lock(stateMutex);
        if (hwnd != nullptr && !isLive(hwnd)) {
            return nullptr;
        }
        old = state().focus;
        if (old == hwnd) {
            return old;
        }
        state().focus = hwnd;
    }
    if (old != nullptr) {
        callProc(old, WM_KILLFOCUS, 0, 0);
    }
    if (hwnd != nullptr) {
        callProc(hwnd, WM_SETFOCUS, 0, 0);
    }
    return old;
}

HWND GetFocus()
{
    Lock lock(stateMutex);
    return state().focus;
}

HWND GetActiveWindow()
{
    Lock lock(stateMutex);
    return state().foreground != nullptr && !state().foreground->foreign ? state().foreground : nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId)
{
    Lock lock(stateMutex);
    if (processId != nullptr) {
        *processId = 1;
    }
    return isLive(hwnd) ? hwnd->thread : 0;
}

DWORD GetCurrentThreadId()
{
    return currentThread();
}

BOOL AttachThreadInput(DWORD attachThread, DWORD toThread, BOOL attach)
{
    record("AttachThreadInput", {attachThread, toThread, attach});
    return attachThread != toThread ? 1 : 0;
}

BOOL FlashWindowEx(const FLASHWINFO* info)
{
    record("FlashWindowEx", {handleValue(info->hwnd), info->dwFlags, info->uCount, info->dwTimeout});
    return 1;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD)
{
    const RECT insets = frameInsets(style, 96);
    rect->left += insets.left;
    rect->top += insets.top;
    rect->right += insets.right;
    rect->bottom += insets.bottom;
    return 1;
}

// ---------------------------------------------------------------- messages

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    record("SendMessageW", {handleValue(hwnd), message, static_cast<int64_t>(wParam), lParam});
    uint64_t result = 0;
    SendMessageTimeoutW(hwnd, message, wParam, lParam, 0, 0xFFFFFFFF, &result);
    return static_cast<LRESULT>(result);
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs,
                            uint64_t* result)
{
    DWORD owner = 0;
    WinSync::Clock* clock = nullptr;
    {
        Lock lock(stateMutex);
        if (!isLive(hwnd)) {
            lastError = 1400;
            return 0;
        }
        owner = hwnd->thread;
        clock = state().clock;
    }
    if (owner == currentThread()) {
        const LRESULT answer = callProc(hwnd, message, wParam, lParam);
        if (result != nullptr) {
            *result = static_cast<uint64_t>(answer);
        }
        return 1;
    }
    auto sent = std::make_shared<SentMessage>();
    sent->msg = MSG{hwnd, message, wParam, lParam};
    std::unique_lock lock(sentMutex);
    sentQueues[owner].push_back(sent);
    const bool done = clock->waitFor(sentDone, lock, timeoutMs, [&sent] { return sent->done; });
    if (!done) {
        std::erase(sentQueues[owner], sent);
        lastError = 1460; // ERROR_TIMEOUT
        return 0;
    }
    if (result != nullptr) {
        *result = static_cast<uint64_t>(sent->result);
    }
    return 1;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Lock lock(stateMutex);
    if (!isLive(hwnd)) {
        lastError = 1400;
        return 0;
    }
    state().posted[hwnd->thread].push_back(MSG{hwnd, message, wParam, lParam});
    return 1;
}

void PostQuitMessage(int exitCode)
{
    Lock lock(stateMutex);
    state().posted[currentThread()].push_back(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT, UINT, UINT remove)
{
    serveSentMessages();
    if (closeRequested.exchange(false)) {
        Lock lock(stateMutex);
        if (isLive(state().mainWindow)) {
            state().posted[state().mainWindow->thread].push_back(MSG{state().mainWindow, WM_CLOSE, 0, 0});
        }
    }
    const uint64_t now = nowMs();
    Lock lock(stateMutex);
    auto& queue = state().posted[currentThread()];
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (hwnd == nullptr || it->hwnd == hwnd) {
            *msg = *it;
            if (remove == PM_REMOVE) {
                queue.erase(it);
            }
            return 1;
        }
    }
    for (Timer& timer : state().timers) {
        if (timer.thread == currentThread() && (hwnd == nullptr || timer.hwnd == hwnd) && now >= timer.dueMs) {
            *msg = MSG{timer.hwnd, WM_TIMER, timer.id, 0};
            if (remove == PM_REMOVE) {
                timer.dueMs = now + timer.elapseMs;
            }
            return 1;
        }
    }
    return 0;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (msg->hwnd == nullptr) {
        return 0;
    }
    return callProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_SYSCOMMAND) {
        switch (wParam & 0xFFF0) {
        case SC_MAXIMIZE:
            maximize(hwnd);
            break;
        case SC_MINIMIZE:
            minimize(hwnd);
            break;
        case SC_RESTORE:
            restore(hwnd);
            break;
        default:
            break;
        }
    } else if (message == WM_CLOSE) {
        DestroyWindow(hwnd);
    }
    return 0;
}

uint64_t SetTimer(HWND hwnd, uint64_t id, UINT elapseMs)
{
    const uint64_t now = nowMs();
    Lock lock(stateMutex);
    if (!isLive(hwnd)) {
        return 0;
    }
    std::erase_if(state().timers, [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id; });
    state().timers.push_back(Timer{hwnd, id, elapseMs, now + elapseMs, hwnd->thread});
    return id;
}

BOOL KillTimer(HWND hwnd, uint64_t id)
{
    Lock lock(stateMutex);
    return std::erase_if(state().timers, [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id; }) > 0
               ? 1
               : 0;
}

void Sleep(DWORD ms)
{
    WinSync::Clock* clock = nullptr;
    {
        Lock lock(stateMutex);
        clock = state().clock;
    }
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock lock(mutex);
    clock->waitFor(never, lock, ms, [] { return false; });
}

DWORD GetTickCount()
{
    return static_cast<DWORD>(nowMs());
}
uint64_t GetTickCount64()
{
    return nowMs();
}

// ---------------------------------------------------------------- monitors

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags)
{
    Lock lock(stateMutex);
    if (!isLive(hwnd)) {
        return nullptr;
    }
    return monitorFromRectLocked((hwnd->style & WS_MINIMIZE) != 0 ? hwnd->normalRect : hwnd->windowRect, flags);
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags)
{
    Lock lock(stateMutex);
    return monitorFromRectLocked(*rect, flags);
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    Lock lock(stateMutex);
    const auto& monitors = state().monitors;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const RECT& r = monitors[i].rect;
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
            return monitorHandle(i);
        }
    }
    return flags == MONITOR_DEFAULTTONULL ? nullptr
                                          : monitorFromRectLocked(RECT{point.x, point.y, point.x, point.y}, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFOEXW* info)
{
    Lock lock(stateMutex);
    const testing::Monitor* found = monitorOf(monitor);
    if (found == nullptr || info->cbSize != sizeof(MONITORINFOEXW)) {
        lastError = 87;
        return 0;
    }
    info->rcMonitor = found->rect;
    info->rcWork = found->work;
    info->dwFlags = found->flags;
    std::fill(std::begin(info->szDevice), std::end(info->szDevice), u'\0');
    std::copy_n(found->deviceName.begin(), std::min<size_t>(found->deviceName.size(), 31), info->szDevice);
    return 1;
}

BOOL EnumDisplaySettingsW(const char16_t* deviceName, DWORD modeNum, DEVMODEW* mode)
{
    Lock lock(stateMutex);
    if (modeNum != ENUM_CURRENT_SETTINGS || deviceName == nullptr) {
        return 0;
    }
    for (const auto& monitor : state().monitors) {
        if (monitor.deviceName == deviceName && monitor.hasSettings) {
            mode->dmDisplayOrientation = monitor.orientation;
            mode->dmPelsWidth = static_cast<DWORD>(width(monitor.rect));
            mode->dmPelsHeight = static_cast<DWORD>(height(monitor.rect));
            mode->dmBitsPerPel = 32;
            mode->dmDisplayFrequency = 60;
            return 1;
        }
    }
    return 0;
}

LONG ChangeDisplaySettingsExW(const char16_t* deviceName, DEVMODEW* mode, HWND hwnd, DWORD flags, void* param)
{
    record("ChangeDisplaySettingsExW",
           {handleValue(deviceName), handleValue(mode), handleValue(hwnd), flags, handleValue(param)});
    Lock lock(stateMutex);
    return state().failDisplaySettings ? DISP_CHANGE_FAILED : DISP_CHANGE_SUCCESSFUL;
}

int GetSystemMetrics(int index)
{
    Lock lock(stateMutex);
    return index == SM_CMONITORS ? static_cast<int>(state().monitors.size()) : 0;
}

DpiFunctions dpiFunctions()
{
    Lock lock(stateMutex);
    return state().dpiFunctions;
}

BOOL systemAdjustWindowRectExForDpi(RECT* rect, DWORD style, BOOL, DWORD, UINT dpi)
{
    const RECT insets = frameInsets(style, dpi);
    rect->left += insets.left;
    rect->top += insets.top;
    rect->right += insets.right;
    rect->bottom += insets.bottom;
    return 1;
}

UINT systemGetDpiForWindow(HWND hwnd)
{
    Lock lock(stateMutex);
    return isLive(hwnd) ? windowDpi(hwnd) : 0;
}

HRESULT systemGetDpiForMonitor(HMONITOR monitor, int type, UINT* dpiX, UINT* dpiY)
{
    Lock lock(stateMutex);
    const testing::Monitor* found = monitorOf(monitor);
    if (found == nullptr) {
        return static_cast<HRESULT>(0x80070057);
    }
    *dpiX = *dpiY = type == MDT_RAW_DPI ? found->rawDpi : found->dpi;
    return S_OK;
}

// ---------------------------------------------------------------- cursor, GDI

BOOL GetCursorPos(POINT* point)
{
    Lock lock(stateMutex);
    *point = state().cursor;
    return 1;
}

BOOL SetCursorPos(int x, int y)
{
    record("SetCursorPos", {x, y});
    Lock lock(stateMutex);
    state().cursor = POINT{x, y};
    return 1;
}

int ShowCursor(BOOL show)
{
    Lock lock(stateMutex);
    return show != 0 ? ++state().cursorDisplayCount : --state().cursorDisplayCount;
}

BOOL ClipCursor(const RECT* rect)
{
    record("ClipCursor", rect != nullptr ? std::vector<int64_t>{rect->left, rect->top, rect->right, rect->bottom}
                                         : std::vector<int64_t>{});
    Lock lock(stateMutex);
    state().clip = rect != nullptr ? *rect : RECT{};
    return 1;
}

HDC GetDC(HWND hwnd)
{
    return IsWindow(hwnd) != 0 || hwnd == nullptr ? static_cast<HDC>(hwnd) : nullptr;
}
int ReleaseDC(HWND, HDC)
{
    return 1;
}
int GetDeviceCaps(HDC, int index)
{
    return index == BITSPIXEL ? 32 : 0;
}

HBRUSH CreateSolidBrush(DWORD colour)
{
    record("CreateSolidBrush", {colour});
    static int brush;
    return &brush;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH)
{
    record("FillRect", {handleValue(dc), rect->left, rect->top, rect->right, rect->bottom});
    return 1;
}

// ---------------------------------------------------------------- input

UINT GetRawInputData(HRAWINPUT rawInput, UINT command, void* data, UINT* size, UINT headerSize)
{
    Lock lock(stateMutex);
    const auto it = std::find_if(state().rawRecords.begin(), state().rawRecords.end(),
                                 [rawInput](const auto& entry) { return entry.get() == rawInput; });
    if (it == state().rawRecords.end() || command != RID_INPUT || headerSize != sizeof(RAWINPUTHEADER)) {
        lastError = 6;
        return static_cast<UINT>(-1);
    }
    const RawRecord& entry = **it;
    if (data == nullptr) {
        if (entry.failSizeQuery) {
            lastError = 6;
            return static_cast<UINT>(-1);
        }
        *size = entry.reportedSize;
        return 0;
    }
    if (*size < entry.reportedSize) {
        lastError = 122; // ERROR_INSUFFICIENT_BUFFER
        return static_cast<UINT>(-1);
    }
    std::memcpy(data, &entry.record, std::min<size_t>(entry.reportedSize, sizeof(RAWINPUT)));
    return entry.reportedSize;
}

BOOL RegisterRawInputDevices(const RAWINPUTDEVICE* devices, UINT count, UINT size)
{
    record("RegisterRawInputDevices",
           {count, size, count > 0 ? devices[0].usUsagePage : 0, count > 0 ? devices[0].usUsage : 0,
            count > 0 ? devices[0].dwFlags : 0, count > 0 ? handleValue(devices[0].hwndTarget) : 0});
    Lock lock(stateMutex);
    if (state().failRawRegistration) {
        lastError = 87;
        return 0;
    }
    return 1;
}

UINT MapVirtualKeyW(UINT code, UINT mapType)
{
    if (mapType != MAPVK_VK_TO_VSC) {
        return 0;
    }
    switch (code) {
    case VK_LSHIFT:
    case VK_SHIFT:
        return 0x2A;
    case VK_RSHIFT:
        return 0x36;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- shell, COM, modules

BOOL Shell_NotifyIconW(DWORD message, const NOTIFYICONDATAW* data)
{
    record("Shell_NotifyIconW", {message, handleValue(data->hWnd), data->uFlags, data->cbSize});
    Lock lock(stateMutex);
    if (state().failNotifyIcon) {
        lastError = 1008;
        return 0;
    }
    if (message == NIM_ADD) {
        state().tray.push_back({data->szInfoTitle, data->szInfo, data->uFlags, data->hIcon});
    } else if (message == NIM_DELETE && !state().tray.empty()) {
        state().tray.pop_back();
    }
    return 1;
}

namespace {
class TaskbarList final : public ITaskbarList3 {
public:
    ULONG Release() override
    {
        record("ITaskbarList3::Release");
        delete this;
        return 0;
    }
    HRESULT SetProgressState(HWND hwnd, int flags) override
    {
        record("ITaskbarList3::SetProgressState", {handleValue(hwnd), flags});
        return S_OK;
    }
    HRESULT SetProgressValue(HWND hwnd, uint64_t completed, uint64_t total) override
    {
        record("ITaskbarList3::SetProgressValue",
               {handleValue(hwnd), static_cast<int64_t>(completed), static_cast<int64_t>(total)});
        return S_OK;
    }
};
} // namespace

HRESULT createTaskbarList(ITaskbarList3** out)
{
    record("CoCreateInstance");
    HRESULT result = S_OK;
    {
        Lock lock(stateMutex);
        result = state().taskbarResult;
    }
    *out = result < 0 ? nullptr : new TaskbarList;
    return result;
}

std::u16string systemMessageFor(HRESULT result)
{
    switch (static_cast<uint32_t>(result)) {
    case 0x80004005:
        return u"Unspecified error\r\n";
    case 0x80040154:
        return u"Class not registered\r\n";
    case 0x80070005:
        return u"Access is denied.\r\n";
    default:
        return {};
    }
}

HMODULE GetModuleHandleW(const char16_t*)
{
    static int module;
    return &module;
}

HICON LoadIconW(HINSTANCE, uintptr_t resourceId)
{
    static int icons[256];
    return &icons[resourceId & 0xFF];
}

BOOL WTSRegisterSessionNotification(HWND hwnd, DWORD flags)
{
    record("WTSRegisterSessionNotification", {handleValue(hwnd), flags});
    return IsWindow(hwnd);
}

int MessageBoxW(HWND hwnd, std::u16string_view text, std::u16string_view caption, UINT type)
{
    record("MessageBoxW", {handleValue(hwnd), type});
    std::function<int(std::u16string_view, std::u16string_view, UINT)> responder;
    {
        Lock lock(stateMutex);
        responder = state().messageBoxResponder;
    }
    return responder ? responder(text, caption, type) : IDOK;
}

DWORD GetLastError()
{
    return lastError;
}
void SetLastError(DWORD error)
{
    lastError = error;
}

void installCloseSignals()
{
    struct sigaction action {};
    action.sa_handler = closeSignalHandler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// ---------------------------------------------------------------- for tests

namespace testing {

void reset()
{
    {
        std::lock_guard lock(sentMutex);
        sentQueues.clear();
    }
    Lock lock(stateMutex);
    State& s = state();
    for (auto& window : s.windows) {
        window->alive = false;
    }
    // Handles stay allocated so that a stale one never matches a new window.
    s.classes.clear();
    s.monitors = {Monitor{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, MONITORINFOF_PRIMARY, u"\\\\.\\DISPLAY1"}};
    for (auto& handle : s.monitorHandles) {
        handle->valid = false;
    }
    s.calls.clear();
    s.dpiFunctions = {};
    s.foreground = s.focus = s.mainWindow = nullptr;
    s.foregroundRefusals = 0;
    s.showTakesForeground = true;
    s.cursor = POINT{960, 540};
    s.cursorDisplayCount = 0;
    s.clip = {};
    s.rawRecords.clear();
    s.failRawRegistration = false;
    s.failDisplaySettings = false;
    s.taskbarResult = S_OK;
    s.failNotifyIcon = false;
    s.tray.clear();
    s.messageBoxResponder = nullptr;
    s.posted.clear();
    s.timers.clear();
    s.clock = &WinSync::Clock::system();
    closeRequested.store(false);
}

void setClock(WinSync::Clock* clock)
{
    Lock lock(stateMutex);
    state().clock = clock != nullptr ? clock : &WinSync::Clock::system();
}

std::vector<Call> calls()
{
    Lock lock(stateMutex);
    return state().calls;
}

std::vector<Call> callsNamed(std::string_view name)
{
    Lock lock(stateMutex);
    std::vector<Call> found;
    for (const auto& call : state().calls) {
        if (call.name == name) {
            found.push_back(call);
        }
    }
    return found;
}

void clearCalls()
{
    Lock lock(stateMutex);
    state().calls.clear();
}

void setMonitors(std::vector<Monitor> monitors)
{
    Lock lock(stateMutex);
    state().monitors = std::move(monitors);
}

std::vector<Monitor> monitors()
{
    Lock lock(stateMutex);
    return state().monitors;
}

void invalidateMonitors()
{
    Lock lock(stateMutex);
    for (auto& handle : state().monitorHandles) {
        handle->valid = false;
    }
}

void setDpiFunctions(const DpiFunctions& functions)
{
    Lock lock(stateMutex);
    state().dpiFunctions = functions;
}

void announceDisplayChange()
{
    sendToAllWindows(WM_DISPLAYCHANGE, 32, 0);
}
void announceWorkAreaChange()
{
    sendToAllWindows(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
}
void announceSessionLock(bool locked)
{
    sendToAllWindows(WM_WTSSESSION_CHANGE, locked ? WTS_SESSION_LOCK : WTS_SESSION_UNLOCK, 0);
}

void giveForegroundToOtherApplication()
{
    HWND old = nullptr;
    {
        Lock lock(stateMutex);
        auto other = std::make_unique<WindowObject>();
        other->foreign = true;
        other->thread = kForeignThread;
        other->style = WS_VISIBLE;
        old = state().foreground;
        state().foreground = other.get();
        state().focus = nullptr;
        state().windows.push_back(std::move(other));
    }
    if (old != nullptr && !old->foreign) {
        deactivateLocked(old, IsIconic(old) != 0);
    }
}

void refuseForeground(int refusals)
{
    Lock lock(stateMutex);
    state().foregroundRefusals = refusals;
}

void setShowTakesForeground(bool takes)
{
    Lock lock(stateMutex);
    state().showTakesForeground = takes;
}

void deactivate(HWND)
{
    giveForegroundToOtherApplication();
}

void beginSizeMove(HWND hwnd)
{
    callProc(hwnd, WM_ENTERSIZEMOVE, 0, 0);
}

void sizeMoveTo(HWND hwnd, const RECT& clientOnScreenRect)
{
    {
        Lock lock(stateMutex);
        const RECT insets = frameInsets(hwnd->style, windowDpi(hwnd));
        hwnd->windowRect = RECT{clientOnScreenRect.left + insets.left, clientOnScreenRect.top + insets.top,
                                clientOnScreenRect.right + insets.right, clientOnScreenRect.bottom + insets.bottom};
    }
    callProc(hwnd, WM_SIZE, SIZE_RESTORED, sizeParam(hwnd));
}

void endSizeMove(HWND hwnd)
{
    callProc(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

void moveWindowOutside(HWND hwnd, const RECT& windowRect)
{
    Lock lock(stateMutex);
    hwnd->windowRect = windowRect;
}

void setCursorPos(POINT point)
{
    Lock lock(stateMutex);
    state().cursor = point;
}

RECT cursorClip()
{
    Lock lock(stateMutex);
    return state().clip;
}

HWND addOverlay(const RECT& rect, DWORD exStyle)
{
    Lock lock(stateMutex);
    auto overlay = std::make_unique<WindowObject>();
    overlay->foreign = true;
    overlay->thread = kForeignThread;
    overlay->style = WS_POPUP | WS_VISIBLE;
    overlay->exStyle = exStyle;
    overlay->windowRect = rect;
    state().windows.push_back(std::move(overlay));
    return state().windows.back().get();
}

void setWindowEnabled(HWND hwnd, bool enabled)
{
    Lock lock(stateMutex);
    hwnd->enabled = enabled;
}

HRAWINPUT injectRawInput(const RAWINPUT& record)
{
    Lock lock(stateMutex);
    state().rawRecords.push_back(std::make_unique<RawRecord>(RawRecord{record}));
    return state().rawRecords.back().get();
}

void setRawInputReportedSize(HRAWINPUT rawInput, UINT size)
{
    Lock lock(stateMutex);
    static_cast<RawRecord*>(rawInput)->reportedSize = size;
}

void failRawInputSizeQuery(HRAWINPUT rawInput)
{
    Lock lock(stateMutex);
    static_cast<RawRecord*>(rawInput)->failSizeQuery = true;
}

void failRawInputRegistration(bool fail)
{
    Lock lock(stateMutex);
    state().failRawRegistration = fail;
}

void failChangeDisplaySettings(bool fail)
{
    Lock lock(stateMutex);
    state().failDisplaySettings = fail;
}

void failTaskbarList(HRESULT result)
{
    Lock lock(stateMutex);
    state().taskbarResult = result;
}

void failNotifyIcon(bool fail)
{
    Lock lock(stateMutex);
    state().failNotifyIcon = fail;
}

std::vector<TrayBalloon> trayIcons()
{
    Lock lock(stateMutex);
    return state().tray;
}

void setMessageBoxResponder(std::function<int(std::u16string_view, std::u16string_view, UINT)> responder)
{
    Lock lock(stateMutex);
    state().messageBoxResponder = std::move(responder);
}

} // namespace testing
} // namespace win32
