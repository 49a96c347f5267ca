#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ZU {
class SimpleEvent;
}

namespace ZU::AssetWaitingWindow {

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Sizes of the popup, its text control and its font, in pixels.
struct Layout {
    int32_t fontHeight = 0;
    int32_t popupWidth = 0;
    int32_t popupHeight = 0;
    int32_t textX = 0;
    int32_t textY = 0;
    int32_t textWidth = 0;
    int32_t textHeight = 0;
};

// A message taken from the waiting thread's queue.
struct Message {
    enum class Kind {
        Timer,      // id: the timer
        DpiChanged, // rect: the suggested window rectangle
        Close,      // close the popup
        Suppress,   // flag: suppress (true) or allow (false) the popup
        Destroyed,  // the popup is gone
        Quit,       // the thread's quit message
        Other,      // anything for another window
    };
    Message(Kind kind_, int32_t id_ = 0, bool flag_ = false, Rect rect_ = {})
        : kind(kind_), id(id_), flag(flag_), rect(rect_)
    {
    }

    Kind kind;
    int32_t id;
    bool flag;
    Rect rect;
};

// The window system the waiting window runs on: its popup with one text
// control, timers on the popup, and the waiting thread's message queue.
class Host {
public:
    virtual ~Host() = default;

    virtual bool registerWindowClass() = 0;
    virtual void unregisterWindowClass() = 0;
    // The captioned popup, owned by the parent window when there is one.
    virtual bool createPopup() = 0;
    virtual bool createTextControl() = 0;
    // Also stops the popup's timers.
    virtual void destroyPopup() = 0;

    virtual void applyLayout(const Layout& layout) = 0;
    virtual void setText(std::string_view text) = 0;
    // Shows the popup at (x, y), on top of the others.
    virtual void showAt(int32_t x, int32_t y) = 0;
    virtual void moveTo(int32_t x, int32_t y) = 0;
    virtual void hide() = 0;
    virtual std::optional<Rect> parentRect() const = 0;
    virtual Rect screenRect() const = 0;

    virtual void setTimer(int32_t id, uint32_t periodMs) = 0;
    virtual void killTimer(int32_t id) = 0;

    enum class WaitResult {
        Signalled,
        InputAvailable,
        Other,
    };
    // Blocks until the event is signalled or a message is waiting.
    virtual WaitResult waitForEventOrInput(SimpleEvent& event) = 0;
    // Removes and returns the next waiting message, if any.
    virtual std::optional<Message> takeMessage() = 0;
    // Hands a message that is not the popup's to its own window.
    virtual void dispatch(const Message& message) = 0;
};

} // namespace ZU::AssetWaitingWindow
