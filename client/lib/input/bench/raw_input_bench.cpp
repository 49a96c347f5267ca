// Raw mouse records arrive many times per frame: the cost of turning one
// into a queued movement.

#include <benchmark/benchmark.h>

#include "input/event_converter.h"

namespace {

class Context final : public os::InputContext {
public:
    bool renderDeviceReady() const override { return true; }
    int32_t renderWidth() const override { return 1920; }
    int32_t renderHeight() const override { return 1080; }
    bool windowAcceptsInput() const override { return true; }
};

void BM_RelativeMouseRecord(benchmark::State& state)
{
    win32::testing::reset();
    const win32::HWND hwnd = win32::CreateWindowExW(0, u"App", u"b", win32::WS_POPUP, 0, 0, 1920, 1080);
    win32::RAWINPUT record;
    record.header.dwType = win32::RIM_TYPEMOUSE;
    record.mouse.lLastX = 3;
    record.mouse.lLastY = -1;
    const win32::HRAWINPUT handle = win32::testing::injectRawInput(record);
    EventSystem events;
    events.setInputActive(true);
    Context context;
    os::EventConverter converter(events, context);
    int64_t queued = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(converter.pushRawEvent(hwnd, win32::WM_INPUT, handle));
        if (++queued % 256 == 0) {
            events.processEvents();
        }
    }
    state.SetItemsProcessed(state.iterations());
    win32::testing::reset();
}
BENCHMARK(BM_RelativeMouseRecord);

} // namespace
