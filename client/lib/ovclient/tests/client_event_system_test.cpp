#include "ovclient/client_event_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

constexpr int32_t kKeyA = 30;
constexpr int32_t kKeyB = 48;

// Records what the interface layer receives, in order.
struct RecordingUi final : MovieInput, HtmlInput {
    void handleKeyEvent(const KeyEvent& event) override
    {
        movies.push_back("key " + std::to_string(event.key) + (event.repeatCount < 0 ? " up" : " down"));
    }
    void handleMouseEvent(const MouseEvent& event) override { movies.push_back("mouse " + std::to_string(event.dx)); }
    void addPendingInput(const EventRecord& record) override { html.push_back(record.kind); }

    std::vector<std::string> movies;
    std::vector<int> html;
};

void pressKey(EventSystem& events, int32_t key)
{
    events.pushKeyEvent(key, 0, 0, Vector2{}, u"", false);
}

TEST(ClientEventSystem, AFocusLossReleasesTheHeldKeysInTheSamePass)
{
    ClientEventSystem events;
    RecordingUi ui;
    events.attachUi(&ui, &ui);
    pressKey(events, kKeyA);
    pressKey(events, kKeyB);
    events.processEvents();
    ui.movies.clear();
    ui.html.clear();

    events.pushFocusEvent(FocusChange::Lost);
    events.processEvents();
    EXPECT_EQ(ui.movies, (std::vector<std::string>{"key 30 up", "key 48 up"}));
    EXPECT_EQ(ui.html, (std::vector<int>{EventRecord::Focus, EventRecord::Key, EventRecord::Key}));
    EXPECT_TRUE(events.queue().empty());
    EXPECT_FALSE(events.hasInputFocus());
    EXPECT_FALSE(events.isKeyDown(kKeyA));

    // A second loss repeats the state and is dropped.
    ui.html.clear();
    events.pushFocusEvent(FocusChange::Lost);
    events.processEvents();
    EXPECT_TRUE(ui.html.empty());
}

TEST(ClientEventSystem, ARepeatedFocusGainIsDroppedOrMarkedHandled)
{
    ClientEventSystem events;
    RecordingUi ui;
    events.attachUi(nullptr, &ui);
    ASSERT_TRUE(events.hasInputFocus()) << "the window has the focus from the start";

    events.pushFocusEvent(FocusChange::Gained);
    events.processEvents();
    EXPECT_TRUE(ui.html.empty());

    events.pushFocusEvent(FocusChange::Gained);
    events.peekEvents(false);
    ASSERT_EQ(events.queue().size(), 1u);
    EXPECT_TRUE(events.queue()[0].handled);
    EXPECT_TRUE(ui.html.empty());
}

TEST(ClientEventSystem, PeekingOffersEachRecordOnceAndKeepsTheQueueUnlessConsumed)
{
    ClientEventSystem events;
    RecordingUi ui;
    events.attachUi(&ui, &ui);
    pressKey(events, kKeyA);
    events.pushMouseEvent(5, 0, 0, Vector2{0.25f, 0.5f});
    events.peekEvents(false);
    events.peekEvents(false);
    EXPECT_EQ(ui.movies, (std::vector<std::string>{"key 30 down", "mouse 5"}));
    EXPECT_EQ(events.queue().size(), 2u);
    EXPECT_FLOAT_EQ(events.cursorPosition().y, 0.5f);

    // What the movies took is not offered again by the frame's pass.
    events.processEvents();
    EXPECT_EQ(ui.movies.size(), 2u);
    EXPECT_TRUE(events.queue().empty());

    pressKey(events, kKeyB);
    events.peekEvents(true);
    EXPECT_TRUE(events.queue().empty());
}

TEST(ClientEventSystem, TheHtmlUiReceivesEveryRecordAndTheMoviesOnlyWhileInputIsEnabled)
{
    ClientEventSystem events;
    RecordingUi ui;
    events.attachUi(&ui, &ui);
    events.inputEnabled = false;
    pressKey(events, kKeyA);
    events.pushAxisEvent(1, 0.5f, 0.5f);
    events.peekEvents(false);
    EXPECT_TRUE(ui.movies.empty());
    EXPECT_EQ(ui.html, (std::vector<int>{EventRecord::Key, EventRecord::Axis}));
    EXPECT_FALSE(events.queue()[0].handled) << "nothing took the record";

    // Without a movie manager nothing takes a record either.
    events.inputEnabled = true;
    events.attachUi(nullptr, &ui);
    events.peekEvents(false);
    EXPECT_FALSE(events.queue()[0].handled);
    EXPECT_EQ(ui.html.size(), 4u);
}

} // namespace
} // namespace OV
