#include "cstdmf/log_formatters.h"

#include <fmt/format.h>

namespace Logging {
namespace {

void append(spdlog::memory_buf_t& dest, std::string_view text)
{
    dest.append(text.data(), text.data() + text.size());
}

} // namespace

void CategoryFormatter::format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest)
{
    const char* category = categoryOf(msg);
    if (category == nullptr || *category == '\0') {
        return;
    }
    dest.push_back('[');
    append(dest, category);
    append(dest, "] ");
}

std::unique_ptr<spdlog::custom_flag_formatter> CategoryFormatter::clone() const
{
    return std::make_unique<CategoryFormatter>();
}

ElapsedTimeFormatter::ElapsedTimeFormatter(Clock clock) : clock_(clock), start_(clock()) {}

void ElapsedTimeFormatter::format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest)
{
    const auto elapsed = std::max(msg.time - start_, TimePoint::duration::zero());
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    fmt::format_to(std::back_inserter(dest), "{:.3f}", static_cast<double>(milliseconds) * 0.001);
}

std::unique_ptr<spdlog::custom_flag_formatter> ElapsedTimeFormatter::clone() const
{
    return std::make_unique<ElapsedTimeFormatter>(clock_);
}

void LevelNameFormatter::format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest)
{
    append(dest, levelName(levelOf(msg)));
}

std::unique_ptr<spdlog::custom_flag_formatter> LevelNameFormatter::clone() const
{
    return std::make_unique<LevelNameFormatter>();
}

} // namespace Logging
