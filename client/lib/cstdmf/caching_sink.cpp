#include "cstdmf/caching_sink.h"

#include <fmt/format.h>
#include <spdlog/details/os.h>

#include "cstdmf/log.h"

CachingSink::CachingSink(size_t byteBudget) : byteBudget_(byteBudget) {}

CachingSink::~CachingSink()
{
    if (!records_.empty()) {
        OV_LOG_TEXT(Logging::Level::Error, nullptr, "Non empty CachingSink destruction, possible data loss\n");
    }
}

void CachingSink::write(const spdlog::details::log_msg& msg)
{
    const size_t size = sizeof(CachedRecord) + msg.logger_name.size() + msg.payload.size();
    if (bytes_ + size > byteBudget_) {
        ++droppedRecords_;
        droppedBytes_ += msg.payload.size();
        return;
    }
    std::string text;
    text.reserve(msg.logger_name.size() + msg.payload.size());
    text.append(msg.logger_name.data(), msg.logger_name.size());
    text.append(msg.payload.data(), msg.payload.size());
    records_.push_back({Logging::levelOf(msg),
                        msg.time,
                        msg.thread_id,
                        {msg.source.filename, msg.source.line, msg.source.funcname, Logging::categoryOf(msg)},
                        msg.logger_name.size(),
                        std::move(text)});
    bytes_ += size;
}

void CachingSink::replayInto(spdlog::sinks::sink& target)
{
    std::lock_guard lock(mutex_);
    std::string_view loggerName;
    for (const CachedRecord& cached : records_) {
        const std::string_view text(cached.text);
        loggerName = text.substr(0, cached.loggerNameLength);
        const Logging::Record record(loggerName, cached.level, cached.time, cached.threadId, cached.location,
                                     text.substr(cached.loggerNameLength));
        const Logging::HandOverScope inHand(record);
        if (target.should_log(record.level)) {
            target.log(record);
        }
    }
    if (droppedRecords_ > 0) {
        OV_DETAIL_FUNCTION_NAME(function);
        const Logging::SourceLocation location{__FILE__, __LINE__, function.text, "Other"};
        const std::string note = fmt::format(
            "{} log records ({} bytes of text) logged before the log file was attached did not fit in the "
            "start-up cache of {} bytes and were dropped\n",
            droppedRecords_, droppedBytes_, byteBudget_);
        const Logging::Record record(loggerName, Logging::Level::Warning, std::chrono::system_clock::now(),
                                     spdlog::details::os::thread_id(), location, note);
        const Logging::HandOverScope inHand(record);
        if (target.should_log(record.level)) {
            target.log(record);
        }
    }
    records_.clear();
    records_.shrink_to_fit();
    bytes_ = 0;
    droppedRecords_ = 0;
    droppedBytes_ = 0;
}

size_t CachingSink::recordCount()
{
    std::lock_guard lock(mutex_);
    return records_.size();
}

size_t CachingSink::droppedCount()
{
    std::lock_guard lock(mutex_);
    return droppedRecords_;
}
