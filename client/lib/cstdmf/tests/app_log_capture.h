#pragma once

#include "cstdmf/log.h"
#include "cstdmf/tests/capture_sink.h"

#include <memory>

namespace OVTest {

// Captures every record of the "APP" logger while it lives.
class AppLogCapture {
public:
    AppLogCapture() { Logging::appLogger().addSink(sink_, Logging::Level::Trace); }
    ~AppLogCapture() { Logging::appLogger().removeSink(sink_); }
    AppLogCapture(const AppLogCapture&) = delete;
    AppLogCapture& operator=(const AppLogCapture&) = delete;

    std::vector<Logging::testing::CapturedRecord> records() const { return sink_->records(); }

private:
    std::shared_ptr<Logging::testing::CaptureSink> sink_ = std::make_shared<Logging::testing::CaptureSink>();
};

} // namespace OVTest
