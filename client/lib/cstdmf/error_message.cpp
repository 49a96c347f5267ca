#include "cstdmf/error_message.h"
#include "cstdmf/internal/standard_error.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "cstdmf/critical_error_helper.h"
#include "cstdmf/log.h"

std::atomic<ErrorMessageHelper::Callback> ErrorMessageHelper::criticalCallback{nullptr};
std::atomic<ErrorMessageHelper::Callback> ErrorMessageHelper::alarmCallback{nullptr};
std::atomic<ErrorMessageHelper::ScriptExceptionCallback> ErrorMessageHelper::scriptExceptionCallback{nullptr};
std::atomic<void (*)()> ErrorMessageHelper::preSuspendHook{nullptr};

namespace {

std::atomic<int32_t> criticalErrors{0};

// How long the fatal path waits for the logger's lock before it gives up on
// the log and writes the text to standard error instead: the lock may be held
// exclusive by the very thread that failed.
constexpr std::chrono::milliseconds criticalLogWait{2000};

using OVUtil::Internal::writeToStandardError;

} // namespace

void ErrorMessageHelper::criticalMessage(const ErrorMessageHelper& site, const char* text)
{
    if (criticalErrors.fetch_add(1) != 0) {
        // Another fatal error is being handled; the process ends on its thread.
        for (;;) {
            std::this_thread::sleep_for(std::chrono::hours(500));
        }
    }
    const Logging::SourceLocation location{site.fileName, site.line, site.functionName, nullptr};
    if (!Logging::appLogger().tryLog(location, Logging::Level::Critical, text, criticalLogWait)) {
        writeToStandardError(text);
    }
    if (const Callback callback = criticalCallback.load()) {
        callback(site, text);
        std::terminate();
    }
    CriticalErrorHelper::defaultCriticalHandler(site, text);
}

void ErrorMessageHelper::alarmHandler(const ErrorMessageHelper& site, const char* text)
{
    const Logging::SourceLocation location{site.fileName, site.line, site.functionName, "ALARM"};
    Logging::appLogger().log(location, Logging::Level::Error, text);
    if (const Callback callback = alarmCallback.load()) {
        callback(site, text);
        return;
    }
    OV_LOG_TEXT(Logging::Level::Error, nullptr, "last alarm message ignored\n");
}

void ErrorMessageHelper::alarmFormat(const ErrorMessageHelper& site, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list sizing;
    va_copy(sizing, args);
    const int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) {
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    alarmHandler(site, text.c_str());
}

int32_t ErrorMessageHelper::criticalErrorCount()
{
    return criticalErrors.load();
}

namespace OV {

void criticalErrorFormat(const ErrorMessageHelper& site, const char* format, ...)
{
    char text[32768];
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(text, sizeof(text), format, args) < 0) {
        text[0] = '\0';
    }
    va_end(args);
    ErrorMessageHelper::criticalMessage(site, text);
}

void fatalAssertion(const ErrorMessageHelper& site, const char* condition)
{
    criticalErrorFormat(site, "FATAL ERROR: \"%s\"\n%s(%d)%s%s\n", condition, site.fileName, site.line,
                        site.functionName, "");
}

} // namespace OV
