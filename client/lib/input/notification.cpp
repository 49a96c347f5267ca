#include "input/notification.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "cstdmf/log.h"
#include "cstdmf/string_conversion.h"
#include "locale/translator.h"

namespace os {
namespace {

Notification* currentInstance = nullptr;

// Copies at most `limit` units, never half of a surrogate pair, and ends
// the field with a terminator.
template <size_t N>
void copyField(std::u16string_view text, size_t limit, char16_t (&field)[N])
{
    static_assert(N > 0);
    size_t units = std::min({text.size(), limit, N - 1});
    if (units > 0 && units < text.size() && text[units - 1] >= 0xD800 && text[units - 1] <= 0xDBFF) {
        --units;
    }
    std::copy_n(text.begin(), units, field);
    field[units] = u'\0';
}

std::u16string translated(const char* key)
{
    std::u16string wide;
    ov_utf8ToWideString(Locale::translate(key != nullptr ? key : ""), wide);
    return wide;
}

} // namespace

Notification::Notification(win32::HWND hwnd) : hwnd_(hwnd)
{
    currentInstance = this;
    const win32::HRESULT result = win32::createTaskbarList(&taskbar_);
    if (result < 0 || taskbar_ == nullptr) {
        taskbar_ = nullptr;
        std::u16string message = win32::systemMessageFor(result);
        while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r')) {
            message.pop_back();
        }
        std::string text;
        if (message.empty()) {
            text = fmt::format("Unknown error 0x{:X}", static_cast<uint32_t>(result));
        } else {
            ov_wideToUtf8String(message, text);
        }
        OV_LOG(Logging::Level::Error, "Other",
               "Cannot create TaskbarList instance: {}; taskbar icon highlighting will be disabled\n", text);
    }
}

Notification::~Notification()
{
    if (taskbar_ != nullptr) {
        taskbar_->Release();
    }
    if (currentInstance == this) {
        currentInstance = nullptr;
    }
}

Notification* Notification::instance()
{
    return currentInstance;
}

void Notification::showBalloon(const char* titleKey, const char* textKey)
{
    if (balloonShown_) {
        OV_LOG(Logging::Level::Error, "Other",
               "Notification::showBalloon cannot show another balloon ({}) while previous one is still there\n",
               textKey != nullptr ? textKey : "");
        return;
    }
    win32::NOTIFYICONDATAW data;
    data.cbSize = sizeof(data);
    data.hWnd = hwnd_;
    data.uFlags = win32::NIF_INFO | win32::NIF_ICON;
    data.hIcon = win32::LoadIconW(win32::GetModuleHandleW(nullptr), iconId_);
    copyField(translated(titleKey), kTitleUnits, data.szInfoTitle);
    copyField(translated(textKey), kTextUnits, data.szInfo);
    if (win32::Shell_NotifyIconW(win32::NIM_ADD, &data) != 0) {
        balloonShown_ = true;
    } else {
        OV_LOG(Logging::Level::Error, "Other", "Shell_NotifyIcon failed with GetLastError {}\n", win32::GetLastError());
    }
}

} // namespace os
