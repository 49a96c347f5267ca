#include "assetpipeline/asset_waiting_window.h"

#include <array>
#include <string_view>

#include "assetpipeline/simple_event.h"
#include "cstdmf/log.h"
#include "zuCore/assert.h"

namespace ZU::AssetWaitingWindow {

namespace Detail {
std::unique_ptr<WindowImpl> pWindow;
DpiQuery dpiQuery = nullptr;
} // namespace Detail

namespace {

constexpr std::array<std::string_view, 3> frameTexts = {
    "Waiting on Asset Pipeline to convert resources \\",
    "Waiting on Asset Pipeline to convert resources /",
    "Waiting on Asset Pipeline to convert resources --",
};

constexpr uint32_t showDelayMs = 100;
constexpr uint32_t hideDelayMs = 1000;
constexpr uint32_t animationPeriodMs = 400;

// The popup is centred with its size at 96 DPI, whatever the DPI.
constexpr int32_t centringWidth = 280;
constexpr int32_t centringHeight = 75;

} // namespace

void init(Host& host, DpiQuery dpiQuery)
{
    ZU_ASSERT(!Detail::pWindow);
    Detail::dpiQuery = dpiQuery;
    Detail::pWindow = std::make_unique<WindowImpl>(host);
    Detail::pWindow->create();
}

void destroy()
{
    std::unique_ptr<WindowImpl> window = std::move(Detail::pWindow);
}

WindowImpl::WindowImpl(Host& host) : host_(host), owner_(std::this_thread::get_id()) {}

WindowImpl::~WindowImpl() = default;

Layout WindowImpl::layoutForDpi(int dpi)
{
    const float d = static_cast<float>(dpi);
    const auto scaled = [d](float factor) { return static_cast<int32_t>(d * factor); };
    const int32_t margin = scaled(0.07291667f);
    return {scaled(0.14583334f), scaled(2.9166667f), scaled(0.78125f), margin, margin,
            scaled(2.7708335f),  scaled(0.6354167f)};
}

void WindowImpl::create()
{
    if (init())
        show();
}

bool WindowImpl::init()
{
    if (!host_.registerWindowClass()) {
        OV_LOG_TEXT(Logging::Level::Error, nullptr, "Unable to register the Asset Pipeline window class.");
        return false;
    }
    if (!host_.createPopup()) {
        OV_LOG_TEXT(Logging::Level::Error, nullptr, "Unable to create the Asset Pipeline Waiting Window.");
        return false;
    }
    created_ = true;
    if (!host_.createTextControl()) {
        OV_LOG_TEXT(Logging::Level::Error, nullptr, "Unable to create the Asset Pipeline static control.");
        return false;
    }
    state_ = Hidden;
    running_ = true;
    applyDpiLayout();
    return true;
}

void WindowImpl::applyDpiLayout()
{
    host_.applyLayout(layoutForDpi(Detail::dpiQuery ? Detail::dpiQuery(host_) : 96));
}

void WindowImpl::show()
{
    host_.killTimer(showTimer);
    state_ = Shown;
    host_.setTimer(animationTimer, animationPeriodMs);
    frame_ = 0;
    host_.setText(frameTexts[0]);
    const std::optional<Rect> parent = host_.parentRect();
    const Rect area = parent ? *parent : host_.screenRect();
    host_.showAt((area.left + area.right - centringWidth) / 2, (area.top + area.bottom - centringHeight) / 2);
}

void WindowImpl::waitForEvent(SimpleEvent& event)
{
    if (!suppressed_) {
        if (state_ == Hidden) {
            state_ = ShowPending;
            host_.setTimer(showTimer, showDelayMs);
        } else if (state_ == HidePending) {
            host_.killTimer(hideTimer);
            state_ = Shown;
        }
    }

    while (running_) {
        switch (host_.waitForEventOrInput(event)) {
        case Host::WaitResult::Signalled:
            if (!suppressed_) {
                if (state_ == ShowPending) {
                    host_.killTimer(showTimer);
                    state_ = Hidden;
                } else if (state_ == Shown) {
                    state_ = HidePending;
                    host_.setTimer(hideTimer, hideDelayMs);
                }
            }
            handleMessage(Message(Message::Kind::Close));
            break;
        case Host::WaitResult::InputAvailable:
            while (std::optional<Message> message = host_.takeMessage()) {
                if (message->kind == Message::Kind::Quit) {
                    running_ = false;
                    break;
                }
                if (message->kind == Message::Kind::Other)
                    host_.dispatch(*message);
                else
                    handleMessage(*message);
            }
            break;
        case Host::WaitResult::Other:
            break;
        }
    }
    state_ = Inactive;
    host_.unregisterWindowClass();
}

void WindowImpl::close()
{
    if (created_)
        host_.destroyPopup();
    created_ = false;
    running_ = false;
}

void WindowImpl::handleMessage(const Message& message)
{
    switch (message.kind) {
    case Message::Kind::Destroyed:
        running_ = false;
        return;
    case Message::Kind::Timer:
        if (suppressed_)
            return;
        if (message.id == showTimer && state_ == ShowPending) {
            show();
        } else if (message.id == hideTimer && state_ == HidePending) {
            host_.killTimer(hideTimer);
            host_.killTimer(animationTimer);
            state_ = Hidden;
            host_.hide();
        } else if (message.id == animationTimer && (state_ == Shown || state_ == HidePending)) {
            frame_ = (frame_ + 1) % frameTexts.size();
            host_.setText(frameTexts[frame_]);
        }
        return;
    case Message::Kind::DpiChanged:
        applyDpiLayout();
        host_.moveTo(message.rect.left, message.rect.top);
        return;
    case Message::Kind::Close:
        close();
        return;
    case Message::Kind::Suppress:
        suppressed_ = message.flag;
        if (!suppressed_)
            return;
        if (state_ == ShowPending) {
            host_.killTimer(showTimer);
        } else if (state_ == HidePending) {
            host_.killTimer(hideTimer);
            host_.killTimer(animationTimer);
        } else if (state_ == Shown) {
            host_.killTimer(animationTimer);
        }
        host_.hide();
        state_ = Hidden;
        return;
    case Message::Kind::Quit:
    case Message::Kind::Other:
        return;
    }
}

} // namespace ZU::AssetWaitingWindow
