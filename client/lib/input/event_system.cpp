#include "input/event_system.h"

#include <algorithm>

#include "input/internal/key_table.h"

namespace {

EventSystem* currentInstance = nullptr;

constexpr int32_t kLeftShift = 42;
constexpr int32_t kRightShift = 54;
constexpr int32_t kLeftControl = 29;
constexpr int32_t kRightControl = 157;
constexpr int32_t kLeftAlt = 56;
constexpr int32_t kRightAlt = 184;
constexpr int32_t kNumpadEnter = 156;

bool inTable(int32_t key)
{
    return key >= 0 && key < EventSystem::kKeyCount;
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

} // namespace

EventSystem::EventSystem()
{
    currentInstance = this;
}

EventSystem::~EventSystem()
{
    if (currentInstance == this) {
        currentInstance = nullptr;
    }
}

EventSystem* EventSystem::instance()
{
    return currentInstance;
}

int32_t EventSystem::mapButton(int32_t key) const
{
    if (swapMouseButtons_) {
        if (key == kLeftMouse) {
            return kRightMouse;
        }
        if (key == kRightMouse) {
            return kLeftMouse;
        }
    }
    return key;
}

bool EventSystem::isKeyDown(int32_t key) const
{
    return inTable(key) && keyStates_[static_cast<size_t>(key)] != 0;
}

uint32_t EventSystem::currentModifiers() const
{
    uint32_t modifiers = 0;
    if (isKeyDown(kLeftAlt) || isKeyDown(kRightAlt)) {
        modifiers |= 4;
    }
    if (isKeyDown(kLeftControl) || isKeyDown(kRightControl)) {
        modifiers |= 2;
    }
    if (isKeyDown(kLeftShift) || isKeyDown(kRightShift)) {
        modifiers |= 1;
    }
    return modifiers;
}

void EventSystem::pushKeyEvent(int32_t key, uint8_t type, int32_t state, Vector2 position,
                               std::u16string_view character, bool force)
{
    if (!inputActive_ && !force) {
        return;
    }
    EventRecord record;
    record.kind = EventRecord::Key;
    KeyEvent& event = record.key;
    event.type = type;
    event.key = mapButton(key);
    event.repeatCount = state;
    event.cursorPosition = position;
    // At most three units, and never half of a surrogate pair.
    size_t units = std::min(character.size(), kCharacterUnits);
    if (units > 0 && units < character.size() && isHighSurrogate(character[units - 1])) {
        --units;
    }
    std::copy_n(character.begin(), units, event.character);

    if (inTable(event.key)) {
        uint8_t& down = keyStates_[static_cast<size_t>(event.key)];
        if (state < 0) {
            down = 0;
        } else if (down != 0) {
            event.repeatCount = 1;
        } else {
            down = 1;
        }
    }
    event.modifiers = currentModifiers();
    queue_.push_back(record);
}

void EventSystem::pushMouseEvent(int32_t dx, int32_t dy, int32_t dz, Vector2 position)
{
    EventRecord record;
    record.kind = EventRecord::Mouse;
    record.mouse = MouseEvent{dx, dy, dz, position};
    queue_.push_back(record);
}

void EventSystem::pushAxisEvent(uint8_t type, float x, float y)
{
    EventRecord record;
    record.kind = EventRecord::Axis;
    record.axis = AxisEvent{type, x, y};
    queue_.push_back(record);
}

void EventSystem::pushFocusEvent(FocusChange change)
{
    EventRecord record;
    record.kind = EventRecord::Focus;
    record.focus = static_cast<uint8_t>(change);
    queue_.push_back(record);
}

void EventSystem::releaseAllKeys()
{
    for (int32_t key = 0; key < kKeyCount; ++key) {
        uint8_t& down = keyStates_[static_cast<size_t>(key)];
        if (down == 0) {
            continue;
        }
        if (inputActive_) {
            EventRecord record;
            record.kind = EventRecord::Key;
            record.key.type = 0;
            record.key.key = mapButton(key);
            record.key.repeatCount = -1;
            record.key.cursorPosition = cursorPosition_;
            if (inTable(record.key.key)) {
                keyStates_[static_cast<size_t>(record.key.key)] = 0;
            }
            record.key.modifiers = currentModifiers();
            queue_.push_back(record);
        }
        down = 0;
    }
}

void EventSystem::processEvents()
{
    processEvents(true);
}

void EventSystem::processEvents(bool clear)
{
    // Indexing: a focus loss appends the releases it causes to the queue.
    for (size_t i = 0; i < queue_.size(); ++i) {
        const EventRecord record = queue_[i];
        if (record.kind == EventRecord::Mouse) {
            cursorPosition_ = record.mouse.cursorPosition;
        } else if (record.kind == EventRecord::Focus) {
            if (record.focus == static_cast<uint8_t>(FocusChange::Gained) && !inputActive_) {
                inputActive_ = true;
            } else if (record.focus == static_cast<uint8_t>(FocusChange::Lost) && inputActive_) {
                releaseAllKeys();
                inputActive_ = false;
            }
        }
    }
    if (clear) {
        queue_.clear();
    }
}

void EventSystem::updateCursorFromSystem(win32::HWND hwnd, int32_t width, int32_t height)
{
    // Without a render surface there is no position to normalise against.
    if (width <= 0 || height <= 0) {
        return;
    }
    win32::POINT point;
    win32::GetCursorPos(&point);
    cursorScreenPos_ = point;
    win32::ScreenToClient(hwnd, &point);
    const Vector2 position(2.f * static_cast<float>(point.x) / static_cast<float>(width) - 1.f,
                           1.f - 2.f * static_cast<float>(point.y) / static_cast<float>(height));
    pushMouseEvent(0, 0, 0, position);
    cursorPosition_ = position;
    if (wantClientPositions_) {
        cursorClientPos_ = point;
    }
}

void EventSystem::setCursorClientPosition(win32::HWND hwnd, int32_t x, int32_t y)
{
    win32::POINT point{x, y};
    win32::ClientToScreen(hwnd, &point);
    win32::SetCursorPos(point.x, point.y);
}

int32_t keyCodeForVirtualKey(uint32_t virtualKey, int64_t lParam)
{
    if (virtualKey > 226) {
        return 0;
    }
    const bool extended = (lParam & (int64_t{1} << 24)) != 0;
    switch (virtualKey) {
    case win32::VK_RETURN:
        return extended ? kNumpadEnter : input::internal::kVirtualKeyTable[virtualKey];
    case win32::VK_SHIFT: {
        const auto scanBits = static_cast<uint32_t>((lParam >> 16) & 0x1FF);
        return scanBits == win32::MapVirtualKeyW(win32::VK_RSHIFT, win32::MAPVK_VK_TO_VSC) ? kRightShift : kLeftShift;
    }
    case win32::VK_CONTROL:
    case win32::VK_LCONTROL:
        return extended ? kRightControl : kLeftControl;
    case win32::VK_MENU:
    case win32::VK_LMENU:
        return extended ? kRightAlt : kLeftAlt;
    default:
        return input::internal::kVirtualKeyTable[virtualKey];
    }
}
