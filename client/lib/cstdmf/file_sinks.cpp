#include "cstdmf/file_sinks.h"

#include <tuple>

#include <fmt/format.h>
#include <spdlog/details/os.h>

#include "cstdmf/log_record.h"
#include "cstdmf/log_settings.h"
#include "cstdmf/sink_failure.h"

namespace Logging {

CustomRotatingFileSink::CustomRotatingFileSink(std::string baseFileName, size_t maxSize, size_t maxFiles,
                                               uint32_t flags, const spdlog::file_event_handlers& handlers)
    : baseFileName_(std::move(baseFileName)), maxSize_(maxSize), maxFiles_(maxFiles), flags_(flags), file_(handlers)
{
    if (maxSize == 0) {
        spdlog::throw_spdlog_ex("rotating sink constructor: max_size arg cannot be zero");
    }
    if (maxFiles > 200000) {
        spdlog::throw_spdlog_ex("rotating sink constructor: max_files arg cannot exceed 200000");
    }
    try {
        file_.open(baseFileName_);
        open_ = true;
        currentSize_ = file_.size();
        const bool rotateNow = (flags_ & RotateOnOpen) != 0 &&
                               ((flags_ & OnlyWhenOverSize) != 0 ? currentSize_ > maxSize_ : currentSize_ > 0);
        if (rotateNow) {
            rotate();
            currentSize_ = 0;
        }
    } catch (const std::exception& error) {
        reportSinkFailure(error);
    }
}

std::string CustomRotatingFileSink::volumeName(const std::string& baseFileName, size_t index)
{
    if (index == 0) {
        return baseFileName;
    }
    const auto [stem, extension] = spdlog::details::file_helper::split_by_extension(baseFileName);
    return fmt::format("{}.{}{}", stem, index, extension);
}

void CustomRotatingFileSink::write(const spdlog::details::log_msg& msg)
{
    if (!open_) {
        return;
    }
    try {
        spdlog::memory_buf_t formatted;
        formatter_->format(msg, formatted);
        size_t newSize = currentSize_ + formatted.size();
        if ((flags_ & RotateWhileWriting) != 0 && newSize > maxSize_) {
            file_.flush();
            if (file_.size() > 0) {
                rotate();
                newSize = formatted.size();
            }
        }
        file_.write(formatted);
        currentSize_ = newSize;
    } catch (const std::exception& error) {
        reportSinkFailure(error);
    }
}

void CustomRotatingFileSink::flushImpl()
{
    if (!open_) {
        return;
    }
    try {
        file_.flush();
    } catch (const std::exception& error) {
        reportSinkFailure(error);
    }
}

// python.log -> python.1.log -> python.2.log ...; the oldest volume goes.
void CustomRotatingFileSink::rotate()
{
    open_ = false;
    file_.close();
    for (size_t index = maxFiles_; index > 0; --index) {
        const std::string source = volumeName(baseFileName_, index - 1);
        if (!spdlog::details::os::path_exists(source)) {
            continue;
        }
        const std::string target = volumeName(baseFileName_, index);
        auto renamed = [&] {
            (void)spdlog::details::os::remove(target);
            return spdlog::details::os::rename(source, target) == 0;
        };
        if (!renamed()) {
            spdlog::details::os::sleep_for_millis(100);
            if (!renamed()) {
                const int error = errno;
                // Truncate anyway, so the volume cannot grow without bound.
                file_.reopen(true);
                open_ = true;
                currentSize_ = 0;
                spdlog::throw_spdlog_ex("rotating_file_sink: failed renaming " + source + " to " + target, error);
            }
        }
    }
    file_.reopen(true);
    open_ = true;
}

bool RotatingFileSink::shouldLog(const spdlog::details::log_msg& msg)
{
    return shouldLogCategory(levelOf(msg), categoryOf(msg));
}

CustomFileSink::CustomFileSink(std::string fileName, bool truncate, const spdlog::file_event_handlers& handlers)
    : file_(handlers)
{
    try {
        file_.open(fileName, truncate);
        open_ = true;
    } catch (const std::exception& error) {
        reportSinkFailure(error);
    }
}

void CustomFileSink::write(const spdlog::details::log_msg& msg)
{
    if (!open_) {
        return;
    }
    try {
        spdlog::memory_buf_t formatted;
        formatter_->format(msg, formatted);
        file_.write(formatted);
    } catch (const std::exception& error) {
        reportSinkFailure(error);
    }
}

void CustomFileSink::flushImpl()
{
    if (!open_) {
        return;
    }
    try {
        file_.flush();
    } catch (const std::exception& error) {
        reportSinkFailure(error);
    }
}

bool FileSink::shouldLog(const spdlog::details::log_msg& msg)
{
    return shouldLogCategory(levelOf(msg), categoryOf(msg));
}

} // namespace Logging
