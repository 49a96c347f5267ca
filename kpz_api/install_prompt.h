#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The prompt shown when the game center is missing or too old, or another
// game runs. It never shows inside the game: proposeInstall starts the
// "rundll32.exe" host on this library's entry KPZApiMain and waits for it.
namespace KPZ::Prompt {

// Dialog parameters (flags: 1 buttons right-aligned, 2 wide layout, 4 text a
// third of the screen, 8 Escape/Cancel/close box end with 2, 16 the second
// text is the last button).
struct DialogParams {
    int32_t x = 0;
    int32_t y = 0;
    int32_t flags = 0;
    const char16_t* buttons = nullptr; // null: one "OK"; labels split at line feeds
    const char16_t* heading = nullptr;
    const char16_t* linkAddress = nullptr;
    const char16_t* linkText = nullptr;
    const char16_t* secondAddress = nullptr;
    const char16_t* secondText = nullptr;
};

// One control of the dialog, in dialog units.
struct CXDialogItem {
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t id = 0;
    uint16_t classAtom = 0; // 0x0080 button, 0x0082 static
    std::u16string text;
};

// Builds the dialog: its controls and the in-memory template.
class CXDialogTemplate {
public:
    static constexpr uint32_t kStyle = 0x90C80880; // popup, visible, caption, system menu, modal frame, centred
    static constexpr uint16_t kMessageId = 1001;
    static constexpr uint16_t kFirstButtonId = 23;
    static constexpr uint16_t kCancel = 2;

    CXDialogTemplate(std::u16string title, std::u16string message, const DialogParams& params);

    const std::vector<CXDialogItem>& items() const { return m_items; }
    const std::u16string& title() const { return m_title; }
    int32_t flags() const { return m_flags; }
    uint16_t linkId() const { return m_linkId; }
    uint16_t secondId() const { return m_secondId; } // link or extra button; 0: none
    bool extraButton() const { return m_extraButton; }
    bool standardOk() const { return m_standardOk; }
    const std::u16string& linkAddress() const { return m_linkAddress; }
    const std::u16string& secondAddress() const { return m_secondAddress; }
    // The standard (not extended) dialog template, items aligned to 4 bytes.
    std::vector<uint8_t> templateBytes() const;

private:
    std::u16string m_title;
    int32_t m_flags;
    std::vector<CXDialogItem> m_items;
    uint16_t m_linkId = 0;
    uint16_t m_secondId = 0;
    bool m_extraButton = false;
    bool m_standardOk = false;
    std::u16string m_linkAddress;
    std::u16string m_secondAddress;
};

// What the user does, as the headless dialog loop asks its responder.
struct Action {
    enum class Kind { Press, ClickLink, Cancel, Quit };
    Kind kind = Kind::Cancel;
    uint16_t id = 0;      // the button or link
    int32_t quitCode = 0; // a quit message's code
};

// The dialog as a responder sees it.
struct DialogView {
    const CXDialogTemplate& dialog;
    bool linksVisited;
};

using Responder = std::function<Action(const DialogView&)>;
// Test seams: who answers the dialog (default: Cancel), how addresses open
// (default: recorded, as this platform has no shell), where a quit goes.
void setResponder(Responder responder);
void setAddressOpener(std::function<bool(const std::u16string&)> opener);
std::vector<std::u16string> openedAddresses();
int32_t postedQuitCode(); // -1: none

// Runs the dialog; its result: a button id, 2 for Cancel with flag 8, -1 when
// a quit message ended it.
int32_t showMessageDialog(const std::u16string& message, const DialogParams* params);
// The prompt of a reason (103, 105, 106, 108, 110 install; 111, 112 close);
// other reasons show nothing.
void showPrompt(int32_t reason);
// The entry's command line: "--propose-zuc-install" and a reason.
void runEntry(const std::u16string& commandLine);
// Starts the prompt process and returns its exit code.
int32_t proposeInstall(int32_t reason);

// The addresses opened by the prompt: settings of the build.
inline constexpr const char16_t* kInstallerAddress = u"https://gamecenter.quenlo.example/download";
inline constexpr const char16_t* kSupportAddress = u"https://support.quenlo.example/gamecenter";

} // namespace KPZ::Prompt
