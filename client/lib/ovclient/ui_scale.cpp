#include "ovclient/ui_scale.h"

#include <algorithm>
#include <cmath>

#include "moo/render_context.h"
#include "moo/swap_chain.h"
#include "ovclient/local_preferences.h"

namespace OV {
namespace {

// Automatic scaling starts at the reference screen; no logical screen is
// smaller than the minimum one.
constexpr double kReferenceWidth = 1920.0;
constexpr double kReferenceHeight = 1080.0;
constexpr double kMinWidth = 1280.0;
constexpr double kMinHeight = 720.0;
// Below this diagonal (inches) the interface would be too small to read.
constexpr double kSmallDiagonal = 17.0;
constexpr double kStep = 0.25;

double scaleLimit(const ScreenMetrics& screen)
{
    return std::max(1.0, std::min(screen.width / kMinWidth, screen.height / kMinHeight));
}

float finish(double scale, const ScreenMetrics& screen)
{
    double r = std::round(scale / kStep) * kStep;
    if (r > scaleLimit(screen)) {
        r -= kStep;
    }
    return static_cast<float>(std::floor(r * 100.0) * 0.01);
}

ScreenMetrics currentScreen()
{
    ScreenMetrics screen;
    const Moo::RenderContext* context = Moo::RenderContext::instance();
    if (context != nullptr && context->swapChain) {
        // Twice the half size, as the movies are laid out.
        screen.width = static_cast<int32_t>(context->swapChain->width() / 2 * 2);
        screen.height = static_cast<int32_t>(context->swapChain->height() / 2 * 2);
    }
    // The window layer of this platform keeps no monitor density.
    return screen;
}

} // namespace

float autoUiScale(const ScreenMetrics& screen)
{
    if (screen.width < kReferenceWidth || screen.height < kReferenceHeight) {
        return 1.f;
    }
    double s = std::min(screen.height / kReferenceHeight, screen.width / kReferenceWidth);
    if (screen.ppi != 0 && screen.width > screen.height) {
        const double ppi = screen.ppi;
        const double diagonal = std::hypot(screen.width / ppi, screen.height / ppi);
        if (diagonal < kSmallDiagonal) {
            s *= kSmallDiagonal / diagonal;
        }
    }
    return finish(s, screen);
}

float effectiveUiScale(const ScreenMetrics& screen, float preference)
{
    double s = preference > 0.f ? preference : autoUiScale(screen);
    if (screen.width / s < kMinWidth || screen.height / s < kMinHeight) {
        s = scaleLimit(screen);
    }
    return finish(s, screen);
}

float autoUiScale()
{
    return autoUiScale(currentScreen());
}

float effectiveUiScale()
{
    return effectiveUiScale(currentScreen(), LocalPreferences::instance().uiScale);
}

} // namespace OV
