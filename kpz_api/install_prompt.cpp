#include "kpz_api/install_prompt.h"

#include <algorithm>
#include <mutex>

#include "kpz_api/discovery.h"
#include "kpz_api/kpz_api.h"
#include "system/command_line.h"
#include "system/known_paths.h"
#include "system/path.h"
#include "system/process.h"
#include "system/text.h"

namespace KPZ::Prompt {

namespace {

// Layout in pixels over fixed base units: there are no fonts to measure.
constexpr int kBaseX = 8;
constexpr int kBaseY = 16;
constexpr int kScreenWidth = 1920;
constexpr int kIconSize = 32;
constexpr uint16_t kIconId = 1000;
constexpr uint16_t kOkId = 1;
constexpr size_t kMaxButtons = 3;
constexpr int kMaxActions = 10000;              // a responder that never ends the dialog
constexpr uint32_t kStaticStyle = 0x50000000;   // child, visible, left-aligned text
constexpr uint32_t kButtonStyle = 0x50010000;   // child, visible, tab stop, push button
constexpr uint32_t kDefaultButton = 0x00000001; // default push button
constexpr uint16_t kButtonAtom = 0x0080;
constexpr uint16_t kStaticAtom = 0x0082;
constexpr const char16_t* kTitle = u"Quenlo Game Center";
constexpr const char16_t* kContactSupport = u"Contact Support";

std::mutex seamMutex;
Responder responder;
std::function<bool(const std::u16string&)> addressOpener;
std::vector<std::u16string> opened;
int32_t quitCode = -1;

int16_t toUnitsX(int pixels)
{
    return static_cast<int16_t>(pixels * 4 / kBaseX);
}

int16_t toUnitsY(int pixels)
{
    return static_cast<int16_t>(pixels * 8 / kBaseY);
}

// Lines of text wrapped at width pixels, one character kBaseX wide.
int linesOf(const std::u16string& text, int width)
{
    const size_t perLine = std::max(1, width / kBaseX);
    int lines = 0;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(u'\n', start);
        const size_t length = (end == std::u16string::npos ? text.size() : end) - start;
        lines += static_cast<int>(std::max<size_t>(1, (length + perLine - 1) / perLine));
        if (end == std::u16string::npos) {
            return lines;
        }
        start = end + 1;
    }
}

std::vector<std::u16string> buttonLabels(const char16_t* buttons)
{
    std::vector<std::u16string> labels;
    std::u16string current;
    for (const char16_t* c = buttons; c && *c; ++c) {
        if (*c == u'\n') {
            if (!current.empty()) {
                labels.push_back(current);
            }
            current.clear();
        } else {
            current += *c;
        }
    }
    if (!current.empty()) {
        labels.push_back(current);
    }
    return labels;
}

bool openAddress(const std::u16string& address)
{
    std::function<bool(const std::u16string&)> opener;
    {
        std::lock_guard lock(seamMutex);
        opener = addressOpener;
        opened.push_back(address);
    }
    return opener ? opener(address) : true;
}

void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, static_cast<uint16_t>(v));
    put16(out, static_cast<uint16_t>(v >> 16));
}

void putText(std::vector<uint8_t>& out, const std::u16string& text)
{
    for (char16_t c : text) {
        put16(out, c);
    }
    put16(out, 0);
}

} // namespace

CXDialogTemplate::CXDialogTemplate(std::u16string title, std::u16string message, const DialogParams& params)
    : m_title(std::move(title)), m_flags(params.flags)
{
    const bool wide = m_flags & 2;
    const int margin = wide ? 24 : 8;
    const int left = margin + kIconSize + (wide ? 16 : 8);
    const int textWidth = (m_flags & 4) ? kScreenWidth / 3 : kScreenWidth / 3 - (wide ? 58 : -80) - (kIconSize + 16);
    m_items.push_back({kStaticStyle, toUnitsX(margin), toUnitsY(margin), toUnitsX(kIconSize), toUnitsY(kIconSize),
                       kIconId, kStaticAtom, u""});

    int top = wide ? 24 : 8;
    uint16_t nextId = kMessageId + 1;
    if (params.heading && *params.heading) {
        const int height = linesOf(params.heading, textWidth) * kBaseY;
        m_items.push_back({kStaticStyle, toUnitsX(left), toUnitsY(top), toUnitsX(textWidth), toUnitsY(height), nextId++,
                           kStaticAtom, params.heading});
        top += height + 8;
    }
    const int messageHeight = linesOf(message, textWidth) * kBaseY;
    m_items.push_back({kStaticStyle, toUnitsX(left), toUnitsY(top), toUnitsX(textWidth), toUnitsY(messageHeight),
                       kMessageId, kStaticAtom, message});
    int lowest = std::max(top + messageHeight, margin + kIconSize);

    m_extraButton = (m_flags & 16) && params.buttons != nullptr && params.secondText;
    m_secondAddress = params.secondAddress ? params.secondAddress : u"";
    m_linkAddress = params.linkAddress ? params.linkAddress : u"";
    const auto addLink = [&](const char16_t* text) {
        const uint16_t id = nextId++;
        m_items.push_back({kStaticStyle, toUnitsX(left), toUnitsY(lowest + 8), toUnitsX(textWidth), toUnitsY(kBaseY),
                           id, kStaticAtom, text});
        lowest += 8 + kBaseY;
        return id;
    };
    if (params.secondText && *params.secondText && !m_extraButton) {
        m_secondId = addLink(params.secondText);
    }
    if (params.linkText && *params.linkText) {
        m_linkId = addLink(params.linkText);
    }

    std::vector<std::u16string> labels = buttonLabels(params.buttons);
    if (m_extraButton) {
        labels.push_back(params.secondText);
    }
    if (labels.size() > kMaxButtons) {
        labels.resize(kMaxButtons);
    }
    m_standardOk = params.buttons == nullptr;
    if (m_standardOk) {
        labels = {u"OK"};
    }
    const int minWidth = 38 * kBaseX / 4 + (wide ? 6 * kBaseX / 4 : 0);
    const int height = 12 * kBaseY / 8 + (wide ? kBaseY / 8 : 0);
    const int buttonTop = lowest + (wide ? 27 : 11) + 9;
    std::vector<int> widths;
    int total = 0;
    for (const auto& label : labels) {
        widths.push_back(std::max(static_cast<int>(label.size()) * kBaseX + 20, minWidth));
        total += widths.back() + (widths.size() > 1 ? 6 : 0);
    }
    const int dialogWidth = std::max(left + textWidth + 16, total + 32);
    int x = (wide || (m_flags & 1)) ? dialogWidth - 16 - total : (dialogWidth - total) / 2;
    for (size_t i = 0; i < labels.size(); ++i) {
        const uint16_t id = m_standardOk ? kOkId : static_cast<uint16_t>(kFirstButtonId + i);
        if (m_extraButton && i + 1 == labels.size()) {
            m_secondId = id;
        }
        m_items.push_back({kButtonStyle | (i == 0 ? kDefaultButton : 0), toUnitsX(x), toUnitsY(buttonTop),
                           toUnitsX(widths[i]), toUnitsY(height), id, kButtonAtom, labels[i]});
        x += widths[i] + 6;
    }
}

std::vector<uint8_t> CXDialogTemplate::templateBytes() const
{
    std::vector<uint8_t> out;
    put32(out, kStyle);
    put32(out, 0); // extended style
    put16(out, static_cast<uint16_t>(m_items.size()));
    int16_t width = 0, height = 0;
    for (const CXDialogItem& item : m_items) {
        width = std::max<int16_t>(width, static_cast<int16_t>(item.x + item.cx + 8));
        height = std::max<int16_t>(height, static_cast<int16_t>(item.y + item.cy + 8));
    }
    for (int16_t v : {int16_t(0), int16_t(0), width, height}) {
        put16(out, static_cast<uint16_t>(v));
    }
    put16(out, 0); // no menu
    put16(out, 0); // default class
    putText(out, m_title);
    for (const CXDialogItem& item : m_items) {
        out.resize((out.size() + 3) & ~size_t(3), 0);
        put32(out, item.style);
        put32(out, 0);
        for (int16_t v : {item.x, item.y, item.cx, item.cy}) {
            put16(out, static_cast<uint16_t>(v));
        }
        put16(out, item.id);
        put16(out, 0xFFFF);
        put16(out, item.classAtom);
        putText(out, item.text);
        put16(out, 0); // no creation data
    }
    return out;
}

void setResponder(Responder next)
{
    std::lock_guard lock(seamMutex);
    responder = std::move(next);
}

void setAddressOpener(std::function<bool(const std::u16string&)> opener)
{
    std::lock_guard lock(seamMutex);
    addressOpener = std::move(opener);
    opened.clear();
    quitCode = -1;
}

std::vector<std::u16string> openedAddresses()
{
    std::lock_guard lock(seamMutex);
    return opened;
}

int32_t postedQuitCode()
{
    std::lock_guard lock(seamMutex);
    return quitCode;
}

int32_t showMessageDialog(const std::u16string& message, const DialogParams* params)
{
    DialogParams copy = params ? *params : DialogParams{};
    copy.flags |= 2;
    const CXDialogTemplate dialog(kTitle, message, copy);
    Responder answer;
    {
        std::lock_guard lock(seamMutex);
        answer = responder;
    }
    bool visited = false;
    for (int step = 0; step < kMaxActions; ++step) {
        const Action action = answer ? answer(DialogView{dialog, visited}) : Action{};
        switch (action.kind) {
        case Action::Kind::Quit: {
            std::lock_guard lock(seamMutex);
            quitCode = action.quitCode; // passed on, as PostQuitMessage would
            return -1;
        }
        case Action::Kind::ClickLink:
            if (action.id != 0 && action.id == dialog.linkId()) {
                visited = openAddress(dialog.linkAddress()) || visited;
            } else if (action.id != 0 && action.id == dialog.secondId() && !dialog.extraButton()) {
                visited = openAddress(dialog.secondAddress()) || visited;
            }
            break;
        case Action::Kind::Cancel:
            if (dialog.flags() & 8) {
                return CXDialogTemplate::kCancel;
            }
            if (dialog.standardOk()) {
                return 1;
            }
            break;
        case Action::Kind::Press: {
            if (action.id == CXDialogTemplate::kCancel) {
                if (dialog.flags() & 8) {
                    return CXDialogTemplate::kCancel;
                }
                if (dialog.standardOk()) {
                    return 1;
                }
                break;
            }
            const auto& items = dialog.items();
            const bool isButton = std::any_of(items.begin(), items.end(), [&](const CXDialogItem& item) {
                return item.id == action.id && item.classAtom == kButtonAtom;
            });
            if (!isButton || action.id == 8) {
                break;
            }
            if (dialog.extraButton() && action.id == dialog.secondId()) {
                openAddress(dialog.secondAddress());
            }
            return action.id;
        }
        }
    }
    return -1;
}

void showPrompt(int32_t reason)
{
    struct Row {
        int32_t reason;
        const char16_t* message;
        const char16_t* button; // null: a close prompt
    };
    static const Row kRows[] = {
        {103,
         u"Quenlo Game Center is required to update this game.\nPlease install the application using the installer.",
         u"Install Quenlo Game Center"},
        {105,
         u"Quenlo Game Center is required to uninstall this game.\nPlease install the application using the installer.",
         u"Install Quenlo Game Center"},
        {106,
         u"Quenlo Game Center is required to change client type for this game.\nPlease install the application using "
         u"the installer.",
         u"Install Quenlo Game Center"},
        {108, u"Your version of Quenlo Game Center is outdated.\nPlease reinstall the application using the installer.",
         u"Reinstall Quenlo Game Center"},
        {110, u"Quenlo Game Center is required.\nPlease install the application using the installer.",
         u"Install Quenlo Game Center"},
        {111,
         u"The game is already running. You can continue the current game session or close it.\nCan't see the game? "
         u"Go to Player Support.",
         nullptr},
        {112,
         u"Another game is running. To launch this game, first close the running one.\nCan't see the game? Go to "
         u"Player Support.",
         nullptr},
    };
    for (const Row& row : kRows) {
        if (row.reason != reason) {
            continue;
        }
        DialogParams params;
        params.linkText = kContactSupport;
        params.linkAddress = kSupportAddress;
        if (row.button) {
            params.flags = 8 | 16;
            params.buttons = u"";
            params.secondText = row.button;
            params.secondAddress = kInstallerAddress;
        } else {
            params.flags = 8;
            params.buttons = u"Close";
        }
        showMessageDialog(row.message, &params);
        return;
    }
}

void runEntry(const std::u16string& commandLine)
{
    if (commandLine.empty()) {
        return;
    }
    const std::vector<std::u16string> args = System::splitCommandLine(commandLine);
    if (args.size() < 2 || args[0] != u"--propose-zuc-install") {
        return;
    }
    // As _wtoi: leading blanks, a sign, digits; no digits give 0.
    const std::string number = Err::toUtf8(args[1]);
    showPrompt(static_cast<int32_t>(std::atol(number.c_str())));
}

int32_t proposeInstall(int32_t reason)
{
    const System::Path library(getLibraryPath());
    System::Process host(System::Env::KnownPaths::systemFolder().append(std::u16string_view(u"rundll32.exe")).text());
    host.impl().arguments =
        library.fileName() + u",KPZApiMain --propose-zuc-install " + Text::toUtf16(std::to_string(reason));
    host.impl().workingDirectory = library.parent().text();
    return host.start().get();
}

} // namespace KPZ::Prompt

extern "C" void KPZApiMainW(void* /*window*/, void* /*instance*/, const char16_t* commandLine, int /*show*/)
{
    if (commandLine != nullptr) {
        KPZ::Prompt::runEntry(commandLine);
    }
}

extern "C" void KPZApiMain(void* window, void* instance, const char* commandLine, int show)
{
    try {
        if (commandLine != nullptr) {
            const std::u16string wide = Text::toUtf16(commandLine); // the ANSI code page is UTF-8
            KPZApiMainW(window, instance, wide.c_str(), show);
        }
    } catch (...) {
        // A failure shows nothing; the host ends normally.
    }
}

extern "C" KPZ_API_EXPORT void KPZApiMainA(void* window, void* instance, const char* commandLine, int show)
    __attribute__((alias("KPZApiMain")));
