#include "win32/win32.h"

#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include "win32/library.h"
#include "winsync/perf_clock.h"

namespace {

class Win32Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        win32::testing::reset();
        win32::WNDCLASSW windowClass;
        windowClass.lpfnWndProc = &procedure;
        windowClass.className = u"Test";
        win32::RegisterClassW(windowClass);
        received().clear();
        hwnd = win32::CreateWindowExW(0, u"Test", u"t", win32::WS_OVERLAPPEDWINDOW, 100, 100, 800, 600);
    }
    void TearDown() override { win32::testing::reset(); }

    static std::vector<uint32_t>& received()
    {
        static std::vector<uint32_t> messages;
        return messages;
    }
    static win32::LRESULT procedure(win32::HWND hwnd, uint32_t message, win32::WPARAM wParam, win32::LPARAM lParam)
    {
        received().push_back(message);
        if (message == win32::WM_USER) {
            return static_cast<win32::LRESULT>(wParam * 2);
        }
        return win32::DefWindowProcW(hwnd, message, wParam, lParam);
    }

    static void pump()
    {
        win32::MSG msg;
        while (win32::PeekMessageW(&msg, nullptr, 0, 0, win32::PM_REMOVE) != 0) {
            win32::DispatchMessageW(&msg);
        }
    }

    win32::HWND hwnd = nullptr;
};

TEST_F(Win32Test, WindowsStartHiddenAndShowingActivates)
{
    EXPECT_EQ(win32::IsWindowVisible(hwnd), 0);
    EXPECT_EQ(win32::GetForegroundWindow(), nullptr);
    EXPECT_EQ(static_cast<uint32_t>(win32::GetWindowLongW(hwnd, win32::GWL_EXSTYLE)), win32::WS_EX_WINDOWEDGE);
    win32::ShowWindow(hwnd, win32::SW_SHOWNORMAL);
    EXPECT_EQ(win32::IsWindowVisible(hwnd), 1);
    EXPECT_EQ(win32::GetForegroundWindow(), hwnd);
    EXPECT_EQ(win32::GetFocus(), hwnd);
    const std::vector<uint32_t> expected{win32::WM_CREATE, win32::WM_SHOWWINDOW, win32::WM_ACTIVATE,
                                         win32::WM_SETFOCUS};
    EXPECT_EQ(received(), expected);
}

TEST_F(Win32Test, ShowCanLeaveTheForegroundAlone)
{
    win32::testing::setShowTakesForeground(false);
    win32::ShowWindow(hwnd, win32::SW_SHOW);
    EXPECT_EQ(win32::GetForegroundWindow(), nullptr);
}

TEST_F(Win32Test, FrameExtentsFollowStyleAndDpi)
{
    struct Case {
        uint32_t style;
        uint32_t dpi;
        win32::RECT expected;
    };
    const Case cases[] = {
        {0x14CF0000, 96, {-8, -31, 108, 108}},
        {0x14C80000, 96, {-3, -26, 103, 103}},
        {0x94000000, 96, {0, 0, 100, 100}},
        {0x14CF0000, 192, {-16, -62, 116, 116}},
    };
    for (const Case& c : cases) {
        win32::RECT r{0, 0, 100, 100};
        win32::systemAdjustWindowRectExForDpi(&r, c.style, 0, 0, c.dpi);
        EXPECT_EQ(r, c.expected) << std::hex << c.style << " " << std::dec << c.dpi;
    }
}

TEST_F(Win32Test, MaximiseFillsTheWorkAreaAndRestoreReturns)
{
    win32::ShowWindow(hwnd, win32::SW_SHOWNORMAL);
    win32::SendMessageW(hwnd, win32::WM_SYSCOMMAND, win32::SC_MAXIMIZE, 0);
    win32::RECT r;
    win32::GetWindowRect(hwnd, &r);
    EXPECT_EQ(r, (win32::RECT{0, 0, 1920, 1040}));
    EXPECT_EQ(win32::IsZoomed(hwnd), 1);
    win32::ShowWindow(hwnd, win32::SW_RESTORE);
    win32::GetWindowRect(hwnd, &r);
    EXPECT_EQ(r, (win32::RECT{100, 100, 900, 700}));
    win32::ShowWindow(hwnd, win32::SW_MINIMIZE);
    EXPECT_EQ(win32::IsIconic(hwnd), 1);
    EXPECT_EQ(win32::GetForegroundWindow(), nullptr);
    win32::GetClientRect(hwnd, &r);
    EXPECT_EQ(r, win32::RECT{});
}

TEST_F(Win32Test, PostedMessagesAndTimersComeThroughThePump)
{
    WinSync::SimulatedClock clock;
    win32::testing::setClock(&clock);
    win32::PostMessageW(hwnd, win32::WM_USER + 1, 0, 0);
    win32::SetTimer(hwnd, 3, 100);
    received().clear();
    pump();
    EXPECT_EQ(received(), std::vector<uint32_t>{win32::WM_USER + 1});
    clock.advanceMilliseconds(100);
    pump();
    EXPECT_EQ(received().back(), win32::WM_TIMER);
    EXPECT_EQ(received().size(), 2u);
    EXPECT_EQ(win32::GetTickCount(), 100u);
    win32::KillTimer(hwnd, 3);
    clock.advanceMilliseconds(500);
    pump();
    EXPECT_EQ(received().size(), 2u);
}

TEST_F(Win32Test, MessageSentFromAnotherThreadIsServedWhenTheOwnerPumps)
{
    uint64_t result = 0;
    win32::LRESULT sent = 0;
    std::thread sender([&] {
        sent = win32::SendMessageTimeoutW(hwnd, win32::WM_USER, 21, 0, win32::SMTO_ABORTIFHUNG, 60000, &result);
    });
    while (std::find(received().begin(), received().end(), win32::WM_USER) == received().end()) {
        pump();
        std::this_thread::yield();
    }
    sender.join();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(result, 42u);
}

TEST_F(Win32Test, SendToAnOwnerThatDoesNotPumpTimesOut)
{
    WinSync::SimulatedClock clock(0, true);
    win32::testing::setClock(&clock);
    uint64_t result = 7;
    win32::LRESULT sent = 1;
    std::thread sender([&] {
        sent = win32::SendMessageTimeoutW(hwnd, win32::WM_USER, 21, 0, win32::SMTO_ABORTIFHUNG, 5000, &result);
    });
    sender.join();
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(result, 7u);
    pump();
    EXPECT_EQ(std::count(received().begin(), received().end(), win32::WM_USER), 0) << "withdrawn";
}

TEST_F(Win32Test, CloseSignalPostsWmCloseToTheMainWindow)
{
    win32::installCloseSignals();
    std::raise(SIGTERM);
    received().clear();
    pump();
    ASSERT_FALSE(received().empty());
    EXPECT_EQ(received().front(), win32::WM_CLOSE);
    EXPECT_EQ(win32::IsWindow(hwnd), 0) << "the default procedure destroys it";
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

TEST_F(Win32Test, MonitorsAndCursor)
{
    win32::testing::setMonitors({
        {win32::RECT{0, 0, 1920, 1080}, win32::RECT{0, 0, 1920, 1040}, win32::MONITORINFOF_PRIMARY, u"A"},
        {win32::RECT{-1280, 0, 0, 1024}, win32::RECT{-1280, 0, 0, 1024}, 0, u"B"},
    });
    EXPECT_EQ(win32::GetSystemMetrics(win32::SM_CMONITORS), 2);
    const win32::HMONITOR second = win32::MonitorFromPoint({-5, 5}, win32::MONITOR_DEFAULTTONULL);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(win32::MonitorFromPoint({-5, 5000}, win32::MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(win32::MonitorFromPoint({-600, 1100}, win32::MONITOR_DEFAULTTONEAREST), second);
    win32::MONITORINFOEXW info;
    info.cbSize = sizeof(info);
    ASSERT_EQ(win32::GetMonitorInfoW(second, &info), 1);
    EXPECT_EQ(std::u16string(info.szDevice), u"B");
    win32::testing::invalidateMonitors();
    EXPECT_EQ(win32::GetMonitorInfoW(second, &info), 0);

    win32::SetCursorPos(10, 20);
    win32::POINT p;
    win32::GetCursorPos(&p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(win32::MapVirtualKeyW(win32::VK_RSHIFT, win32::MAPVK_VK_TO_VSC), 0x36u);
}

TEST_F(Win32Test, MessageBoxesAreAnswered)
{
    EXPECT_EQ(win32::MessageBoxW(hwnd, u"text", u"caption", 0), win32::IDOK);
    win32::testing::setMessageBoxResponder([](std::u16string_view text, std::u16string_view, uint32_t) {
        return text == u"quit?" ? win32::IDNO : win32::IDCANCEL;
    });
    EXPECT_EQ(win32::MessageBoxW(hwnd, u"quit?", u"caption", 0), win32::IDNO);
}

TEST(LibraryTest, WindowsNamesMapToSharedObjects)
{
    EXPECT_EQ(win32::sharedObjectName("renderdoc.dll"), "librenderdoc.so");
    EXPECT_EQ(win32::sharedObjectName("Shcore.DLL"), "libShcore.so");
    EXPECT_EQ(win32::sharedObjectName("libm.so.6"), "libm.so.6");
    EXPECT_EQ(win32::LoadLibraryA("no_such_library.dll"), nullptr);
    EXPECT_EQ(win32::GetLastError(), 126u);
    EXPECT_EQ(win32::LoadLibraryA("../elsewhere/x.dll"), nullptr) << "only the program's own directory";
}

} // namespace
