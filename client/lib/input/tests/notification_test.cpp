#include "input/notification.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/app_log_capture.h"

namespace {

class NotificationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        win32::testing::reset();
        hwnd = win32::CreateWindowExW(0, u"App", u"t", win32::WS_POPUP, 0, 0, 10, 10);
    }
    void TearDown() override { win32::testing::reset(); }
    win32::HWND hwnd = nullptr;
};

TEST_F(NotificationTest, FailingTaskbarLeavesBalloonsWorking)
{
    win32::testing::failTaskbarList(win32::REGDB_E_CLASSNOTREG);
    OVTest::AppLogCapture log;
    os::Notification notification(hwnd);
    EXPECT_EQ(notification.taskbar(), nullptr);
    EXPECT_EQ(os::Notification::instance(), &notification);
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].text,
              "Cannot create TaskbarList instance: Class not registered; taskbar icon "
              "highlighting will be disabled\n");

    notification.showBalloon("title", "text");
    EXPECT_TRUE(notification.balloonShown());
    ASSERT_EQ(win32::testing::trayIcons().size(), 1u);
    EXPECT_EQ(win32::testing::trayIcons()[0].title, u"title");
    EXPECT_EQ(win32::testing::trayIcons()[0].flags, win32::NIF_INFO | win32::NIF_ICON);
}

TEST_F(NotificationTest, UnknownFailureHasTheFallbackText)
{
    win32::testing::failTaskbarList(static_cast<win32::HRESULT>(0x80041234));
    OVTest::AppLogCapture log;
    os::Notification notification(hwnd);
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].text,
              "Cannot create TaskbarList instance: Unknown error 0x80041234; taskbar icon "
              "highlighting will be disabled\n");
}

TEST_F(NotificationTest, SecondBalloonIsRefused)
{
    os::Notification notification(hwnd);
    ASSERT_NE(notification.taskbar(), nullptr);
    notification.showBalloon("a", "first");
    OVTest::AppLogCapture log;
    notification.showBalloon("b", "second");
    EXPECT_EQ(win32::testing::trayIcons().size(), 1u);
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].level, Logging::Level::Error);
    EXPECT_EQ(log.records()[0].text,
              "Notification::showBalloon cannot show another balloon (second) while previous one is still there\n");
}

TEST_F(NotificationTest, TitlesAndTextsAreCut)
{
    os::Notification notification(hwnd);
    const std::string title(100, 'T');
    const std::string text(300, 'x');
    notification.showBalloon(title.c_str(), text.c_str());
    const auto balloon = win32::testing::trayIcons().at(0);
    EXPECT_EQ(balloon.title.size(), 63u);
    EXPECT_EQ(balloon.text.size(), 255u);
}

TEST_F(NotificationTest, FailedTrayCallIsLoggedAndNoBalloonIsShown)
{
    os::Notification notification(hwnd);
    win32::testing::failNotifyIcon(true);
    OVTest::AppLogCapture log;
    notification.showBalloon("a", "b");
    EXPECT_FALSE(notification.balloonShown());
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].text, "Shell_NotifyIcon failed with GetLastError 1008\n");
}

} // namespace
