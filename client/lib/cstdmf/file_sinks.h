#pragma once

// The program's log-file sinks. The plain ones write every record; the
// category-tested ones (RotatingFileSink, FileSink) write only records that
// pass Logging::shouldLogCategory.
//
// A file that cannot be opened, written, flushed or renamed is reported
// through Logging::reportSinkFailure; the sink then drops records until its
// file is usable again (a closed file stays closed).

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include <spdlog/common.h>
#include <spdlog/details/file_helper.h>

#include "cstdmf/custom_sink.h"

namespace Logging {

// The library's rotating file sink, with flags in place of its
// rotate-on-open switch.
class CustomRotatingFileSink : public CustomSink<std::mutex> {
public:
    enum Flags : uint32_t {
        RotateOnOpen = 1,       // rotate when the file is opened at construction ...
        OnlyWhenOverSize = 2,   // ... only if it is larger than the maximum size
        RotateWhileWriting = 4, // rotate before a record that would pass the maximum size
    };

    // Throws spdlog::spdlog_ex for a zero maxSize or more than 200000 files.
    CustomRotatingFileSink(std::string baseFileName, size_t maxSize, size_t maxFiles, uint32_t flags,
                           const spdlog::file_event_handlers& handlers = {});

    // "python.log" with index 2 is "python.2.log"; index 0 is the base name.
    static std::string volumeName(const std::string& baseFileName, size_t index);

protected:
    void write(const spdlog::details::log_msg& msg) override;
    void flushImpl() override;

private:
    void rotate();

    std::string baseFileName_;
    size_t maxSize_;
    size_t maxFiles_;
    uint32_t flags_;
    size_t currentSize_ = 0;
    bool open_ = false;
    spdlog::details::file_helper file_;
};

class RotatingFileSink final : public CustomRotatingFileSink {
public:
    using CustomRotatingFileSink::CustomRotatingFileSink;

protected:
    bool shouldLog(const spdlog::details::log_msg& msg) override;
};

// The library's plain file sink.
class CustomFileSink : public CustomSink<std::mutex> {
public:
    CustomFileSink(std::string fileName, bool truncate, const spdlog::file_event_handlers& handlers = {});

protected:
    void write(const spdlog::details::log_msg& msg) override;
    void flushImpl() override;

private:
    bool open_ = false;
    spdlog::details::file_helper file_;
};

class FileSink final : public CustomFileSink {
public:
    using CustomFileSink::CustomFileSink;

protected:
    bool shouldLog(const spdlog::details::log_msg& msg) override;
};

} // namespace Logging
