#pragma once

// Keeps records in memory from static initialisation until the log file is
// attached, then replays them into it in order.
//
// The cache holds at most `byteBudget` bytes (records and their texts); what
// arrives beyond that is counted and dropped, and the replay ends with one
// WARNING record that says how much was lost, so a start-up that never gets
// to attach a file cannot eat the memory.

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "cstdmf/custom_sink.h"
#include "cstdmf/log_record.h"

class CachingSink final : public Logging::CustomSink<std::mutex> {
public:
    static constexpr size_t defaultByteBudget = size_t{8} << 20;

    explicit CachingSink(size_t byteBudget = defaultByteBudget);
    ~CachingSink() override;

    // Hands every kept record to `target` in the order logged (the target
    // applies its own level and tests), then the note of dropped records if
    // any, and empties the cache.
    void replayInto(spdlog::sinks::sink& target);

    size_t recordCount();
    size_t droppedCount();

protected:
    void write(const spdlog::details::log_msg& msg) override;

private:
    struct CachedRecord {
        Logging::Level level;
        Logging::TimePoint time;
        size_t threadId;
        Logging::SourceLocation location; // pointers to constant strings
        size_t loggerNameLength;
        std::string text; // logger name, then payload
    };

    size_t byteBudget_;
    size_t bytes_ = 0;
    size_t droppedRecords_ = 0;
    size_t droppedBytes_ = 0;
    std::vector<CachedRecord> records_;
};
