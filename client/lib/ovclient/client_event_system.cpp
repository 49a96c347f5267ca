#include "ovclient/client_event_system.h"

namespace OV {
namespace {

// The focus flag that decides is the current event system's, which is the
// client's own once it exists.
bool currentHasFocus(const EventSystem& fallback)
{
    const EventSystem* current = EventSystem::instance();
    return (current != nullptr ? current : &fallback)->inputActive();
}

} // namespace

void ClientEventSystem::attachUi(MovieInput* movies, HtmlInput* html)
{
    movies_ = movies;
    html_ = html;
}

bool ClientEventSystem::track(size_t index)
{
    // Copied: releasing the keys grows the queue.
    const EventRecord record = queue_[index];
    if (record.kind == EventRecord::Mouse) {
        rememberCursor(record.mouse.cursorPosition);
        return true;
    }
    if (record.kind != EventRecord::Focus) {
        return true;
    }
    if (record.focus == static_cast<uint8_t>(FocusChange::Lost)) {
        if (!currentHasFocus(*this)) {
            return false;
        }
        // While the flag is still set each held key queues its release,
        // dispatched later in this pass.
        releaseAllKeys();
        setInputActive(false);
    } else if (record.focus == static_cast<uint8_t>(FocusChange::Gained)) {
        if (currentHasFocus(*this)) {
            return false;
        }
        setInputActive(true);
    }
    return true;
}

bool ClientEventSystem::offerToUi(const EventRecord& record)
{
    if (html_ != nullptr) {
        html_->addPendingInput(record);
    }
    if (!inputEnabled.load() || movies_ == nullptr) {
        return false;
    }
    switch (record.kind) {
    case EventRecord::Key:
        movies_->handleKeyEvent(record.key);
        break;
    case EventRecord::Mouse:
        movies_->handleMouseEvent(record.mouse);
        break;
    default:
        // Focus changes would reach the sound layer, which has no focus
        // notice on this platform; axis records have no taker.
        break;
    }
    return true;
}

void ClientEventSystem::processEvents()
{
    // By index: a focus loss appends key releases while the pass runs.
    for (size_t i = 0; i < queue_.size(); ++i) {
        if (!track(i)) {
            continue;
        }
        if (!queue_[i].handled) {
            const EventRecord record = queue_[i];
            offerToUi(record);
        }
    }
    queue_.clear();
}

void ClientEventSystem::processEvents(bool clear)
{
    if (clear) {
        processEvents();
    } else {
        peekEvents(false);
    }
}

void ClientEventSystem::peekEvents(bool consume)
{
    for (size_t i = 0; i < queue_.size(); ++i) {
        if (queue_[i].handled) {
            continue;
        }
        if (!track(i)) {
            queue_[i].handled = true;
            continue;
        }
        const EventRecord record = queue_[i];
        if (offerToUi(record)) {
            queue_[i].handled = true;
        }
    }
    if (consume) {
        queue_.clear();
    }
}

void ClientEventSystem::dropFocusAndKeys()
{
    setInputActive(false);
    releaseAllKeys();
    processEvents();
}

} // namespace OV
