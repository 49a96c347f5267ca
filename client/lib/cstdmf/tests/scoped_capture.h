#pragma once

#include <memory>
#include <string>
#include <vector>

#include "capture_sink.h"
#include "cstdmf/log.h"

namespace Logging::testing {

// Captures every record logged through the "APP" logger while it lives.
class ScopedCapture {
public:
    ScopedCapture() : sink_(std::make_shared<CaptureSink>()) { appLogger().addSink(sink_, Level::Trace, "%l: %*%v"); }
    ~ScopedCapture() { appLogger().removeSink(sink_); }
    ScopedCapture(const ScopedCapture&) = delete;
    ScopedCapture& operator=(const ScopedCapture&) = delete;

    std::vector<CapturedRecord> records() { return sink_->records(); }
    // Records whose text contains the fragment.
    std::vector<CapturedRecord> matching(const std::string& fragment)
    {
        std::vector<CapturedRecord> found;
        for (auto& record : sink_->records())
            if (record.text.find(fragment) != std::string::npos)
                found.push_back(record);
        return found;
    }

private:
    std::shared_ptr<CaptureSink> sink_;
};

} // namespace Logging::testing
