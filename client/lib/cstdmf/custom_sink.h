#pragma once

// Base of the program's sinks: the library's mutex-guarded sink, with the
// decision whether to write a record kept apart from writing it.

#include <spdlog/sinks/base_sink.h>

namespace Logging {

template <typename Mutex>
class CustomSink : public spdlog::sinks::base_sink<Mutex> {
protected:
    // Stores or writes one record; the sink's mutex is held.
    virtual void write(const spdlog::details::log_msg& msg) = 0;
    virtual bool shouldLog(const spdlog::details::log_msg&) { return true; }
    virtual void flushImpl() {}

private:
    void sink_it_(const spdlog::details::log_msg& msg) final
    {
        if (shouldLog(msg)) {
            write(msg);
        }
    }
    void flush_() final { flushImpl(); }
};

} // namespace Logging
