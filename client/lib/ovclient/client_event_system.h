#pragma once

// The client's input events: the window procedure queues them; every frame
// they are offered to the interface layer (the movies and the HTML UI) and
// the focus is tracked. The personality's input handlers are not wired yet,
// so a record ends with the interface layer.

#include <atomic>

#include "input/event_system.h"
#include "ovapp/module.h"

namespace OV {

// The movie layer's input handlers.
class MovieInput {
public:
    virtual ~MovieInput() = default;
    virtual void handleKeyEvent(const KeyEvent& event) = 0;
    virtual void handleMouseEvent(const MouseEvent& event) = 0;
};

// The HTML UI's list of pending input; the implementation keeps it under
// its own lock, as the UI thread reads it.
class HtmlInput {
public:
    virtual ~HtmlInput() = default;
    virtual void addPendingInput(const EventRecord& record) = 0;
};

class ClientEventSystem final : public EventSystem, public FrameEvents {
public:
    // The window has the focus until told otherwise.
    ClientEventSystem() { setInputActive(true); }

    // Offers every queued record (those appended meanwhile too) to the
    // interface layer unless it took it already, then empties the queue.
    void processEvents() override;
    void processEvents(bool clear) override;
    // Offers the records not yet handled to the interface layer and marks
    // those it took; empties the queue only when `consume` is set.
    void peekEvents(bool consume);

    // The interface layer; either may be null.
    void attachUi(MovieInput* movies, HtmlInput* html);

    // Cleared when the login screen takes over the input from the movies.
    std::atomic<bool> inputEnabled{true};

    // FrameEvents
    void process() override { processEvents(); }
    void peek() override { peekEvents(false); }
    bool hasInputFocus() const override { return inputActive(); }
    void queueFocusLost() override { pushFocusEvent(FocusChange::Lost); }
    void dropFocusAndKeys() override;

private:
    // The focus and cursor bookkeeping of one record; false when the record
    // repeats the focus state and is dropped.
    bool track(size_t index);
    // True when the interface layer took the record.
    bool offerToUi(const EventRecord& record);

    MovieInput* movies_ = nullptr;
    HtmlInput* html_ = nullptr;
};

} // namespace OV
