#pragma once

// A sink for tests: keeps each record's level, category, function, payload
// and formatted line. Attach it with Logging::appLogger().addSink(...) or to
// a logger of the test's own.

#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include "cstdmf/log_record.h"

namespace Logging::testing {

struct CapturedRecord {
    Level level;
    std::string category; // empty when the record has none
    std::string functionName;
    std::string text;
    std::string line; // as the sink's formatter printed it
};

class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<CapturedRecord> records()
    {
        std::lock_guard lock(mutex_);
        return records_;
    }

    std::string lines()
    {
        std::lock_guard lock(mutex_);
        std::string all;
        for (const auto& record : records_) {
            all += record.line;
        }
        return all;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        spdlog::memory_buf_t formatted;
        formatter_->format(msg, formatted);
        const char* category = categoryOf(msg);
        records_.push_back({levelOf(msg), category != nullptr ? category : "",
                            msg.source.funcname != nullptr ? msg.source.funcname : "",
                            std::string(msg.payload.data(), msg.payload.size()),
                            std::string(formatted.data(), formatted.size())});
    }
    void flush_() override {}

private:
    std::vector<CapturedRecord> records_;
};

} // namespace Logging::testing
