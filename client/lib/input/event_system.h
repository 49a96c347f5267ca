#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cstdmf/vector2.h"
#include "win32/win32.h"

// The event queue all keyboard, mouse and focus input reaches the game
// through. Key codes are the DirectInput keyboard scan codes (1-237), 256-263
// for mouse buttons, 272-295 for gamepad controls and 255 for an IME
// character; the key table covers codes 0-303.

struct KeyEvent {
    uint8_t type = 0; // 0 window messages, 1 raw mouse buttons, else the script's value
    int32_t key = 0;
    int32_t repeatCount = 0; // -1 released, 0 first press, 1 repeated press
    uint32_t modifiers = 0;  // bit 0 shift, bit 1 control, bit 2 alt, after this event
    char16_t character[4] = {};
    Vector2 cursorPosition;
};

struct MouseEvent {
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t dz = 0; // wheel
    Vector2 cursorPosition;
};

struct AxisEvent {
    uint8_t type = 0;
    float x = 0.f;
    float y = 0.f;
};

enum class FocusChange : uint8_t {
    Lost = 0,
    Gained = 1,
    LanguageChanged = 2,
};

// One queued event: `kind` says which member holds it.
struct EventRecord {
    enum Kind : uint8_t { Key = 0, Mouse = 1, Axis = 2, Focus = 3 };

    Kind kind = Key;
    // Taken by the interface layer already; not offered to it again.
    bool handled = false;
    union {
        KeyEvent key;
        MouseEvent mouse;
        AxisEvent axis;
        uint8_t focus;
    };

    EventRecord() : key() {}
};

class EventSystem {
public:
    static constexpr int32_t kKeyCount = 304;
    static constexpr int32_t kLeftMouse = 256;
    static constexpr int32_t kRightMouse = 257;
    static constexpr int32_t kMiddleMouse = 258;
    static constexpr int32_t kXButton1 = 260;
    static constexpr int32_t kXButton2 = 261;
    // At most this many UTF-16 units of a typed text are kept.
    static constexpr size_t kCharacterUnits = 3;

    // Becomes the process's event system until destroyed.
    EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;
    virtual ~EventSystem();

    static EventSystem* instance();

    // Keeps the focus and cursor bookkeeping, then empties the queue; the
    // second form empties it only when asked.
    virtual void processEvents();
    virtual void processEvents(bool clear);

    // Dropped without input focus unless forced. Codes outside the key
    // table are queued but leave the table alone.
    void pushKeyEvent(int32_t key, uint8_t type, int32_t state, Vector2 position, std::u16string_view character,
                      bool force);
    void pushMouseEvent(int32_t dx, int32_t dy, int32_t dz, Vector2 position);
    void pushAxisEvent(uint8_t type, float x, float y);
    void pushFocusEvent(FocusChange change);
    // Queues a release for every held key (while input is active) and
    // clears the table.
    void releaseAllKeys();
    // Reads the system cursor into the event system and queues a movement.
    void updateCursorFromSystem(win32::HWND hwnd, int32_t width, int32_t height);
    void setCursorClientPosition(win32::HWND hwnd, int32_t x, int32_t y);

    bool isKeyDown(int32_t key) const;
    const std::vector<EventRecord>& queue() const { return queue_; }
    Vector2 cursorPosition() const { return cursorPosition_; }
    win32::POINT cursorClientPos() const { return cursorClientPos_; }
    win32::POINT cursorScreenPos() const { return cursorScreenPos_; }
    bool inputActive() const { return inputActive_; }
    void setInputActive(bool active) { inputActive_ = active; }
    bool autoMouse() const { return autoMouse_; }
    void setAutoMouse(bool follow) { autoMouse_ = follow; }
    bool swapMouseButtons() const { return swapMouseButtons_; }
    void setSwapMouseButtons(bool swap) { swapMouseButtons_ = swap; }
    // Whether the mouse-cursor component wants client positions kept.
    void setWantClientCursorPositions(bool want) { wantClientPositions_ = want; }

protected:
    void rememberCursor(Vector2 position) { cursorPosition_ = position; }

    std::vector<EventRecord> queue_;

private:
    int32_t mapButton(int32_t key) const;
    uint32_t currentModifiers() const;

    Vector2 cursorPosition_;
    win32::POINT cursorClientPos_;
    win32::POINT cursorScreenPos_;
    std::array<uint8_t, kKeyCount> keyStates_{};
    bool inputActive_ = false;
    bool autoMouse_ = false;
    bool swapMouseButtons_ = false;
    bool wantClientPositions_ = false;
};

// The key code of a virtual key with its message's lParam; 0 for none.
int32_t keyCodeForVirtualKey(uint32_t virtualKey, int64_t lParam);
