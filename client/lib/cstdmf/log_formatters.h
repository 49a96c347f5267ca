#pragma once

// Pattern flags the logger registers on every formatter it makes:
//   %*  the record's category in brackets and a blank, or nothing;
//   %Z  seconds, with three decimals, since the flag object was made;
//   %l  our level names (the library's %l knows only seven levels).

#include <spdlog/pattern_formatter.h>

#include "cstdmf/log_record.h"

namespace Logging {

using Clock = TimePoint (*)();

class CategoryFormatter final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm& time, spdlog::memory_buf_t& dest) override;
    std::unique_ptr<custom_flag_formatter> clone() const override;
};

class ElapsedTimeFormatter final : public spdlog::custom_flag_formatter {
public:
    explicit ElapsedTimeFormatter(Clock clock);
    void format(const spdlog::details::log_msg& msg, const std::tm& time, spdlog::memory_buf_t& dest) override;
    // The copy starts its own clock: a formatter counts from when it was made.
    std::unique_ptr<custom_flag_formatter> clone() const override;

private:
    Clock clock_;
    TimePoint start_;
};

class LevelNameFormatter final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm& time, spdlog::memory_buf_t& dest) override;
    std::unique_ptr<custom_flag_formatter> clone() const override;
};

} // namespace Logging
