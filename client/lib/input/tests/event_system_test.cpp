#include "input/event_system.h"

#include <gtest/gtest.h>

namespace {

std::vector<KeyEvent> keyEvents(const EventSystem& events)
{
    std::vector<KeyEvent> keys;
    for (const EventRecord& record : events.queue()) {
        if (record.kind == EventRecord::Key) {
            keys.push_back(record.key);
        }
    }
    return keys;
}

class EventSystemTest : public ::testing::Test {
protected:
    void SetUp() override { events.setInputActive(true); }
    EventSystem events;
};

TEST_F(EventSystemTest, RepeatCountsFollowTheKeyTable)
{
    for (int state : {0, 0, 0, -1}) {
        events.pushKeyEvent(30, 0, state, {}, {}, false);
    }
    const auto keys = keyEvents(events);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].repeatCount, 0);
    EXPECT_EQ(keys[1].repeatCount, 1);
    EXPECT_EQ(keys[2].repeatCount, 1);
    EXPECT_EQ(keys[3].repeatCount, -1);
    EXPECT_FALSE(events.isKeyDown(30));
}

TEST_F(EventSystemTest, ModifiersAreThoseAfterTheEvent)
{
    struct Step {
        int32_t key;
        int32_t state;
        uint32_t modifiers;
    };
    const Step steps[] = {
        {42, 0, 1}, {157, 0, 3}, {56, 0, 7}, {30, 0, 7}, {42, -1, 6}, {157, -1, 4}, {184, 0, 4}, {56, -1, 4},
    };
    for (const Step& step : steps) {
        events.pushKeyEvent(step.key, 0, step.state, {}, {}, false);
        EXPECT_EQ(keyEvents(events).back().modifiers, step.modifiers) << step.key << " " << step.state;
    }
}

TEST_F(EventSystemTest, KeysWithoutFocusAreDroppedUnlessForced)
{
    events.setInputActive(false);
    events.pushKeyEvent(30, 0, 0, {}, {}, false);
    EXPECT_TRUE(events.queue().empty());
    events.pushKeyEvent(30, 7, 0, {}, {}, true);
    ASSERT_EQ(keyEvents(events).size(), 1u);
    EXPECT_EQ(keyEvents(events)[0].type, 7);
}

TEST_F(EventSystemTest, FocusLossReleasesHeldKeysWithTheLastCursorPosition)
{
    events.pushMouseEvent(0, 0, 0, {0.25f, -0.5f});
    events.pushKeyEvent(30, 0, 0, {}, {}, false);
    events.pushKeyEvent(EventSystem::kLeftMouse, 1, 0, {}, {}, false);
    events.processEvents();

    events.pushFocusEvent(FocusChange::Lost);
    events.processEvents(false);
    const auto keys = keyEvents(events);
    ASSERT_EQ(keys.size(), 2u);
    for (const KeyEvent& key : keys) {
        EXPECT_EQ(key.repeatCount, -1);
        EXPECT_EQ(key.cursorPosition, (Vector2{0.25f, -0.5f}));
        EXPECT_EQ(key.type, 0);
    }
    EXPECT_EQ(keys[0].key, 30);
    EXPECT_EQ(keys[1].key, EventSystem::kLeftMouse);
    EXPECT_FALSE(events.inputActive());
    events.processEvents();

    events.pushKeyEvent(31, 0, 0, {}, {}, false);
    EXPECT_TRUE(events.queue().empty());
    events.pushFocusEvent(FocusChange::Gained);
    events.processEvents();
    EXPECT_TRUE(events.inputActive());
}

TEST_F(EventSystemTest, SwappedButtonsExchangeLeftAndRight)
{
    events.setSwapMouseButtons(true);
    events.pushKeyEvent(EventSystem::kLeftMouse, 1, 0, {}, {}, false);
    EXPECT_EQ(keyEvents(events).back().key, EventSystem::kRightMouse);
    EXPECT_TRUE(events.isKeyDown(EventSystem::kRightMouse));
    EXPECT_FALSE(events.isKeyDown(EventSystem::kLeftMouse));
}

TEST_F(EventSystemTest, CodesOutsideTheTableAreQueuedButNotTracked)
{
    for (int32_t key : {-5, 304, 100000}) {
        events.pushKeyEvent(key, 0, 0, {}, {}, true);
        events.pushKeyEvent(key, 0, 0, {}, {}, true);
        EXPECT_EQ(keyEvents(events).back().key, key);
        EXPECT_EQ(keyEvents(events).back().repeatCount, 0) << key;
        EXPECT_FALSE(events.isKeyDown(key));
    }
}

TEST_F(EventSystemTest, CharactersAreCutWithoutSplittingSurrogatePairs)
{
    struct Case {
        std::u16string text;
        std::u16string kept;
    };
    const Case cases[] = {
        {u"a", u"a"},
        {u"abcd", u"abc"},
        {u"ab\U0001F600", u"ab"},
        {u"a\U0001F600", u"a\U0001F600"},
        {u"\U0001F600\U0001F600", u"\U0001F600"},
    };
    for (const Case& c : cases) {
        events.pushKeyEvent(0, 0, 0, {}, c.text, false);
        EXPECT_EQ(std::u16string(keyEvents(events).back().character), c.kept);
    }
}

TEST(KeyCodeTest, VirtualKeysMapToScanCodes)
{
    struct Case {
        uint32_t vk;
        int64_t lParam;
        int32_t key;
    };
    const Case cases[] = {
        {0x0D, 0, 28}, {0x0D, 1 << 24, 156}, {0x10, 0x36 << 16, 54}, {0x10, 0x2A << 16, 42},
        {0x11, 0, 29}, {0x11, 1 << 24, 157}, {0x12, 1 << 24, 184},   {'A', 0, 30},
        {'0', 0, 11},  {0x7B, 0, 88},        {0x01, 0, 256},         {0x07, 0, 0},
        {227, 0, 0},   {0xE2, 0, 86},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyCodeForVirtualKey(c.vk, c.lParam), c.key) << c.vk;
    }
}

} // namespace
