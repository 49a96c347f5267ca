#include "cstdmf/dpi.h"

namespace OVUtil {
namespace {

constexpr uint32_t classicDpi = 96;

// The monitor a window is on, as far as the window system tells; without a
// window system there is none.
MonitorHandle monitorOf(WindowHandle)
{
    return nullptr;
}

} // namespace

const DpiFunctions* dpiFunctions()
{
    static const DpiFunctions functions;
    return &functions;
}

uint32_t getDpiForWindow(WindowHandle window, const DpiFunctions& functions)
{
    if (functions.getDpiForWindow != nullptr)
        return functions.getDpiForWindow(window);
    if (functions.getDpiForMonitor != nullptr) {
        uint32_t dpiX = 0;
        uint32_t dpiY = 0;
        functions.getDpiForMonitor(monitorOf(window), 0, &dpiX, &dpiY);
        return dpiX;
    }
    return classicDpi;
}

} // namespace OVUtil
