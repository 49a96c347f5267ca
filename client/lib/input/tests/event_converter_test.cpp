#include "input/event_converter.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/app_log_capture.h"

namespace {

class FakeContext final : public os::InputContext {
public:
    bool renderDeviceReady() const override { return ready; }
    int32_t renderWidth() const override { return 1280; }
    int32_t renderHeight() const override { return 720; }
    bool windowAcceptsInput() const override { return true; }
    bool ready = true;
};

class EventConverterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        win32::testing::reset();
        hwnd = win32::CreateWindowExW(0, u"App", u"t", win32::WS_POPUP | win32::WS_VISIBLE, 0, 0, 1280, 720);
        events.setInputActive(true);
        win32::testing::setCursorPos({640, 360});
    }
    void TearDown() override { win32::testing::reset(); }

    win32::HRAWINPUT mouseRecord(uint16_t buttons, int32_t x = 0, int32_t y = 0, uint16_t data = 0,
                                 uint16_t flags = win32::MOUSE_MOVE_RELATIVE)
    {
        win32::RAWINPUT record;
        record.header.dwType = win32::RIM_TYPEMOUSE;
        record.header.dwSize = sizeof(record);
        record.mouse.usFlags = flags;
        record.mouse.usButtonFlags = buttons;
        record.mouse.usButtonData = data;
        record.mouse.lLastX = x;
        record.mouse.lLastY = y;
        return win32::testing::injectRawInput(record);
    }

    const std::vector<EventRecord>& queued() const { return events.queue(); }

    EventSystem events;
    FakeContext context;
    os::EventConverter converter{events, context};
    win32::HWND hwnd = nullptr;
};

TEST_F(EventConverterTest, ReleasesComeBeforePresses)
{
    ASSERT_TRUE(converter.pushRawEvent(hwnd, win32::WM_INPUT,
                                       mouseRecord(win32::RI_MOUSE_LEFT_BUTTON_DOWN | win32::RI_MOUSE_RIGHT_BUTTON_UP |
                                                       win32::RI_MOUSE_MIDDLE_BUTTON_DOWN,
                                                   3, -2)));
    std::vector<std::pair<int32_t, int32_t>> keys;
    for (const EventRecord& record : queued()) {
        if (record.kind == EventRecord::Key) {
            keys.emplace_back(record.key.key, record.key.repeatCount);
            EXPECT_EQ(record.key.type, 1);
        }
    }
    EXPECT_EQ(keys, (std::vector<std::pair<int32_t, int32_t>>{{257, -1}, {256, 0}, {258, 0}}));
    const EventRecord& last = queued().back();
    ASSERT_EQ(last.kind, EventRecord::Mouse);
    EXPECT_EQ(last.mouse.dx, 3);
    EXPECT_EQ(last.mouse.dy, -2);
}

TEST_F(EventConverterTest, WheelOnlyRecordCarriesTheDeltaInDz)
{
    ASSERT_TRUE(converter.pushRawEvent(hwnd, win32::WM_INPUT, mouseRecord(win32::RI_MOUSE_WHEEL, 0, 0, 0xFF88)));
    const EventRecord& last = queued().back();
    ASSERT_EQ(last.kind, EventRecord::Mouse);
    EXPECT_EQ(last.mouse.dx, 0);
    EXPECT_EQ(last.mouse.dy, 0);
    EXPECT_EQ(last.mouse.dz, -120);
}

TEST_F(EventConverterTest, ClickOutsideTheClientAreaOnlyMoves)
{
    win32::testing::setCursorPos({2000, 100});
    ASSERT_TRUE(converter.pushRawEvent(hwnd, win32::WM_INPUT, mouseRecord(win32::RI_MOUSE_LEFT_BUTTON_DOWN, 5, 0)));
    for (const EventRecord& record : queued()) {
        EXPECT_NE(record.kind, EventRecord::Key);
    }
    EXPECT_EQ(queued().back().mouse.dx, 5);
}

TEST_F(EventConverterTest, ClickOverAnOverlayOrOnADisabledWindowIsIgnored)
{
    win32::testing::addOverlay(win32::RECT{600, 300, 700, 400}, win32::WS_EX_NOACTIVATE);
    ASSERT_TRUE(converter.pushRawEvent(hwnd, win32::WM_INPUT, mouseRecord(win32::RI_MOUSE_LEFT_BUTTON_DOWN, 1, 0)));
    EXPECT_FALSE(events.isKeyDown(256));

    win32::testing::setCursorPos({100, 100});
    win32::testing::setWindowEnabled(hwnd, false);
    ASSERT_TRUE(converter.pushRawEvent(hwnd, win32::WM_INPUT, mouseRecord(win32::RI_MOUSE_LEFT_BUTTON_DOWN, 1, 0)));
    EXPECT_FALSE(events.isKeyDown(256));
    win32::testing::setWindowEnabled(hwnd, true);
    ASSERT_TRUE(converter.pushRawEvent(hwnd, win32::WM_INPUT, mouseRecord(win32::RI_MOUSE_LEFT_BUTTON_DOWN, 1, 0)));
    EXPECT_TRUE(events.isKeyDown(256));
}

TEST_F(EventConverterTest, AbsoluteReportsBecomeDeltas)
{
    const uint16_t absolute = win32::MOUSE_MOVE_ABSOLUTE;
    EXPECT_TRUE(converter.pushRawEvent(hwnd, win32::WM_INPUT, mouseRecord(0, 100, 100, 0, absolute)));
    EXPECT_EQ(queued().back().mouse.dx, 0);
    EXPECT_FALSE(converter.pushRawEvent(hwnd, win32::WM_INPUT, mouseRecord(0, 100, 100, 0, absolute)));
    EXPECT_TRUE(converter.pushRawEvent(hwnd, win32::WM_INPUT, mouseRecord(0, 130, 90, 0, absolute)));
    EXPECT_EQ(queued().back().mouse.dx, 30);
    EXPECT_EQ(queued().back().mouse.dy, -10);
    EXPECT_FALSE(converter.pushRawEvent(hwnd, win32::WM_INPUT, mouseRecord(0)));
}

TEST_F(EventConverterTest, ReadFailuresAreLoggedAndPassedOn)
{
    OVTest::AppLogCapture log;
    win32::HRAWINPUT large = mouseRecord(0, 1, 1);
    win32::testing::setRawInputReportedSize(large, 64);
    EXPECT_FALSE(converter.pushRawEvent(hwnd, win32::WM_INPUT, large));
    win32::HRAWINPUT broken = mouseRecord(0, 1, 1);
    win32::testing::failRawInputSizeQuery(broken);
    EXPECT_FALSE(converter.pushRawEvent(hwnd, win32::WM_INPUT, broken));
    const auto records = log.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "GetRawInputData needs size 64 which is greater than sizeof(RAWINPUT)==48\n.");
    EXPECT_EQ(records[1].text, "InputDevices::WM_INPUT: GetRawInputData failed to get buffer size.\n");
    EXPECT_TRUE(events.queue().empty());
}

TEST_F(EventConverterTest, WindowMessagesBecomeKeyEvents)
{
    converter.handleWindowMessage(hwnd, win32::WM_KEYDOWN, win32::VK_RETURN, 1 << 24);
    converter.handleWindowMessage(hwnd, win32::WM_KEYDOWN, 0x07, 0);
    converter.handleWindowMessage(hwnd, win32::WM_KEYUP, win32::VK_RETURN, 1 << 24);
    converter.handleWindowMessage(hwnd, win32::WM_XBUTTONDOWN, 2 << 16, 0);
    converter.handleWindowMessage(hwnd, win32::WM_CHAR, u'x', 0);
    std::vector<std::pair<int32_t, int32_t>> keys;
    for (const EventRecord& record : queued()) {
        keys.emplace_back(record.key.key, record.key.repeatCount);
    }
    EXPECT_EQ(keys, (std::vector<std::pair<int32_t, int32_t>>{{156, 0}, {156, -1}, {261, 0}, {0, 0}}));
    EXPECT_EQ(queued().back().key.character[0], u'x');

    const auto consumed =
        converter.handleWindowMessage(hwnd, win32::WM_INPUT, 0, reinterpret_cast<win32::LPARAM>(mouseRecord(0, 1, 0)));
    ASSERT_TRUE(consumed.has_value());
    EXPECT_EQ(*consumed, 1);
}

TEST_F(EventConverterTest, MouseMoveFollowsTheSystemCursorWhenAsked)
{
    converter.handleWindowMessage(hwnd, win32::WM_MOUSEMOVE, 0, 0);
    EXPECT_TRUE(queued().empty());
    events.setAutoMouse(true);
    win32::testing::setCursorPos({0, 0});
    converter.handleWindowMessage(hwnd, win32::WM_MOUSEMOVE, 0, 0);
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(queued()[0].mouse.cursorPosition, (Vector2{-1.f, 1.f}));
    EXPECT_EQ(events.cursorPosition(), (Vector2{-1.f, 1.f}));
}

TEST_F(EventConverterTest, RawRegistrationFailureIsLogged)
{
    EXPECT_TRUE(os::subscribeOnRawMessages(hwnd));
    const auto call = win32::testing::callsNamed("RegisterRawInputDevices").back();
    EXPECT_EQ(call.args[2], 1);
    EXPECT_EQ(call.args[3], 2);
    win32::testing::failRawInputRegistration(true);
    OVTest::AppLogCapture log;
    EXPECT_FALSE(os::subscribeOnRawMessages(hwnd));
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].text, "Failed to register keyboard raw input device (GetLastError=87).\n");
}

} // namespace
