#include "cstdmf/crash_report.h"

#include "cstdmf/executable_path.h"
#include "cstdmf/internal/crash_internal.h"
#include "cstdmf/log.h"
#include "cstdmf/stack_trace.h"
#include "cstdmf/startup_system_description.h"
#include "cstdmf/string_conversion.h"
#include "cstdmf/system_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

namespace CriticalErrorHelper {

std::atomic<int32_t> dumpLevel{0};
std::atomic<bool> saveCrashInfoEnabled{true};

namespace {

// Everything the report needs is taken before the program's entry point and
// kept in fixed buffers, so that the crash path only reads it.
char executablePath[pathSize];
char programName[pathSize];
char crashFolder[pathSize];
std::atomic<long> utcOffsetSeconds{0};
OVUtil::SystemInfo crashSystemInfo;

std::atomic<const OV::ExceptionPointers*> currentException{nullptr};
uintptr_t faultFrames[StackTrace::maxFrames];
std::atomic<size_t> faultFrameCount{0};

struct LocalTime {
    int year, month, day, hour, minute, second;
    long utcOffset;
};

bool copyInto(std::string_view text, char* buffer, size_t size)
{
    if (text.size() >= size)
        return false;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

void refreshUtcOffset()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr)
        utcOffsetSeconds.store(local.tm_gmtoff);
}

const bool prepared = [] {
    copyInto(OVUtil::getExecutablePathW(), executablePath, sizeof(executablePath));
    std::string name;
    ov_wideToUtf8String(OVUtil::getModuleNameParts().baseName, name);
    copyInto(name, programName, sizeof(programName));
    copyInto(OVUtil::getExecutableDirectory() + "crashes/", crashFolder, sizeof(crashFolder));
    refreshUtcOffset();
    crashSystemInfo.queryOSVersion();
    return true;
}();

// The local time of the crash, fixed on first use, by arithmetic on the
// offset taken earlier: the C library's time-zone functions take a lock.
const LocalTime& crashTime()
{
    static LocalTime time;
    static std::atomic<bool> taken{false};
    if (!taken.load(std::memory_order_acquire)) {
        using namespace std::chrono;
        const long offset = utcOffsetSeconds.load();
        const sys_seconds local{seconds{std::time(nullptr) + offset}};
        const sys_days day = floor<days>(local);
        const year_month_day date{day};
        const hh_mm_ss clock{local - day};
        time = {static_cast<int>(date.year()),
                static_cast<int>(static_cast<unsigned>(date.month())),
                static_cast<int>(static_cast<unsigned>(date.day())),
                static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()),
                offset};
        taken.store(true, std::memory_order_release);
    }
    return time;
}

bool writeAll(int fd, const char* text, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, text, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The text with "\r\n" for every "\n".
bool writeWithCarriageReturns(int fd, std::string_view text)
{
    while (!text.empty()) {
        const size_t lineEnd = text.find('\n');
        const std::string_view line = text.substr(0, lineEnd);
        if (!writeAll(fd, line.data(), line.size()))
            return false;
        if (lineEnd == std::string_view::npos)
            break;
        if (!writeAll(fd, "\r\n", 2))
            return false;
        text.remove_prefix(lineEnd + 1);
    }
    return true;
}

uint64_t percent(uint64_t part, uint64_t whole)
{
    return whole == 0 ? 0 : part * 100 / whole;
}

} // namespace

void refreshLocalTimeZone()
{
    refreshUtcOffset();
}

bool setCrashFolder(std::string_view folder)
{
    return copyInto(folder, crashFolder, sizeof(crashFolder));
}

void writeReportHeader(ZU::StringBuilder& report)
{
    const LocalTime& time = crashTime();
    const long offsetMinutes = std::labs(time.utcOffset) / 60;
    report.appendf("Application %s crashed at ", executablePath);
    report.appendf("%04d-%02d-%02dT%02d:%02d:%02d%c%02ld%02ld\n\nMessage:\n", time.year, time.month, time.day,
                   time.hour, time.minute, time.second, time.utcOffset < 0 ? '-' : '+', offsetMinutes / 60,
                   offsetMinutes % 60);
}

void systemInfo(ZU::StringBuilder& report)
{
    systemInfo(report, crashSystemInfo);
}

void systemInfo(ZU::StringBuilder& report, OVUtil::SystemInfo& info)
{
    char servicePack[8];
    ZU::StringBuilder servicePackText(servicePack, sizeof(servicePack));
    if (info.servicePack() >= 1 && info.servicePack() <= 9)
        servicePackText.appendf("SP%u", info.servicePack());
    report.appendf("\nSystem info:\n");
    report.appendf("\tOS Name: %s\n", info.osName().c_str());
    report.appendf("\tOS Version: %u.%u %s\n", info.osMajor(), info.osMinor(), servicePack);
    report.appendf("\tOS Architecture: %s\n", info.architecture().c_str());

    info.updateMemoryInfo();
    const OVUtil::MemoryStatus& machine = info.memoryStatus();
    const OVUtil::ProcessMemoryCounters& process = info.processMemory();
    report.appendf("\n\nMemory info:\n");
    report.appendf(
        "\tVirtual memory: %lluKb/%lluKb (%d%%)\n",
        static_cast<unsigned long long>(machine.totalVirtual - machine.availVirtual),
        static_cast<unsigned long long>(machine.totalVirtual),
        machine.totalVirtual == 0 ? 0 : static_cast<int>(100 - percent(machine.availVirtual, machine.totalVirtual)));
    if (info.processMemoryAvailable()) {
        const uint64_t physical = std::min(machine.totalPhys, machine.totalVirtual);
        report.appendf("\tWorking set (process physical memory): %lluKb/%lluKb (%d%%)\n",
                       static_cast<unsigned long long>(process.workingSetSize),
                       static_cast<unsigned long long>(physical),
                       static_cast<int>(percent(process.workingSetSize, physical)));
        const uint64_t committed = std::max(process.pagefileUsage, process.privateUsage);
        const uint64_t commitLimit = std::min(machine.totalPageFile, machine.totalVirtual);
        report.appendf("\tCommit charge (working set + process page file usage): %lluKb/%lluKb (%d%%)\n",
                       static_cast<unsigned long long>(committed), static_cast<unsigned long long>(commitLimit),
                       static_cast<int>(percent(committed, commitLimit)));
    } else {
        report.appendf("\tWorking set and commit charge info unavailable\n");
    }
    report.appendf("\tGlobal physical memory: %lluKb/%lluKb (%d%%)\n",
                   static_cast<unsigned long long>(machine.totalPhys - machine.availPhys),
                   static_cast<unsigned long long>(machine.totalPhys), static_cast<int>(machine.memoryLoad));
    report.appendf(
        "\tGlobal commitable memory (physical + pagefile): %lluKb/%lluKb (%d%%)\n",
        static_cast<unsigned long long>(machine.totalPageFile - machine.availPageFile),
        static_cast<unsigned long long>(machine.totalPageFile),
        machine.totalPageFile == 0 ? 0 : static_cast<int>(100 - percent(machine.availPageFile, machine.totalPageFile)));
    report.appendf("\n\n");
}

void setExceptionPointers(const OV::ExceptionPointers* pointers)
{
    currentException.store(pointers);
}

const OV::ExceptionPointers* exceptionPointers()
{
    return currentException.load();
}

void setFaultFrames(const uintptr_t* frames, size_t count)
{
    count = std::min(count, StackTrace::maxFrames);
    std::copy(frames, frames + count, faultFrames);
    faultFrameCount.store(count);
}

void appendCurrentThreadTrace(ZU::StringBuilder& report)
{
    const OV::ExceptionPointers* pointers = exceptionPointers();
    if (pointers == nullptr || pointers->record == nullptr)
        return;
    char trace[4096] = {};
    ZU::StringBuilder traceText(trace, sizeof(trace));
    StackTrace::formatTrace(faultFrames, faultFrameCount.load(), pointers->record->threadId, traceText);
    report.appendf("%s", trace);
}

bool crashFilePath(const char* extension, char* path, size_t size)
{
    const LocalTime& time = crashTime();
    ZU::StringBuilder builder(path, size);
    builder.appendf("%s%s-%04d-%02d-%02d_%02d-%02d-%02d%s", crashFolder, programName, time.year, time.month, time.day,
                    time.hour, time.minute, time.second, extension);
    return builder.length + 1 < size;
}

void makeFoldersFor(const char* path)
{
    char prefix[pathSize];
    if (!copyInto(path, prefix, sizeof(prefix)))
        return;
    std::replace(prefix, prefix + std::strlen(prefix), '\\', '/');
    for (char* separator = std::strchr(prefix + 1, '/'); separator != nullptr;
         separator = std::strchr(separator + 1, '/')) {
        if (separator[-1] == ':')
            continue;
        *separator = '\0';
        ::mkdir(prefix, 0755);
        *separator = '/';
    }
}

namespace internal {

int writeCrashFile(const char* report)
{
    char path[pathSize];
    if (!crashFilePath(".crash", path, sizeof(path)))
        return ENAMETOOLONG;
    makeFoldersFor(path);
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    const bool written = writeAll(fd, report, std::strlen(report)) && writeAll(fd, "\r\n\r\nSystem info:\r\n", 18) &&
                         writeWithCarriageReturns(fd, OVUtil::startupSystemDescription()) &&
                         writeAll(fd, "\r\n\r\n", 4);
    const int error = written ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace internal

void saveCrashInfo(const char* report)
{
    const int error = internal::writeCrashFile(report);
    if (error == 0)
        return;
    char reason[64];
    char message[128];
    ZU::StringBuilder(message, sizeof(message))
        .appendf("Failed to save crash info: %s\n", strerror_r(error, reason, sizeof(reason)));
    static constexpr Logging::SourceLocation location{__FILE__, __LINE__, "CriticalErrorHelper::saveCrashInfo",
                                                      "Other"};
    // Another thread, stopped for the crash, may hold the logger's lock.
    Logging::appLogger().tryLog(location, Logging::Level::Error, message, std::chrono::milliseconds(500));
}

} // namespace CriticalErrorHelper
