#pragma once

// CRITICAL_MSG: a fatal error. The text is logged at CRITICAL, handed to the
// installed critical callback (or the default critical handler) and the
// process ends. Only the first fatal error is handled; a thread that raises
// another one meanwhile stops for good.
//
// ALARM_MSG: a non-fatal alarm, logged at ERROR with the category "ALARM" and
// handed to the installed alarm callback.
//
// Neither may be raised while holding the logger's lock exclusively or from
// inside a sink.

#include <atomic>
#include <cstdint>

#include "cstdmf/internal/function_name.h"

// Where a CRITICAL_MSG or ALARM_MSG statement stands; built at compile time.
struct ErrorMessageHelper {
    using Callback = void (*)(const ErrorMessageHelper& site, const char* text);

    const char* macroName;
    const char* functionName;
    const char* fileName;
    int32_t line;

    // Logs `text` at CRITICAL and runs the critical callback or the default
    // critical handler.
    [[noreturn]] static void criticalMessage(const ErrorMessageHelper& site, const char* text);
    // Logs `text` at ERROR under "ALARM" and runs the alarm callback.
    static void alarmHandler(const ErrorMessageHelper& site, const char* text);
    static void alarmFormat(const ErrorMessageHelper& site, const char* format, ...)
        __attribute__((format(printf, 2, 3)));

    // How many fatal errors have been raised; never goes back.
    static int32_t criticalErrorCount();

    // Slots the crash-report client fills; null means none.
    static std::atomic<Callback> criticalCallback;
    static std::atomic<Callback> alarmCallback;
    // An unhandled script exception: the kind of report ("Python"), the
    // exception as "<type>: <value>" and its traceback. The script module
    // calls it after logging the exception.
    using ScriptExceptionCallback = void (*)(const ErrorMessageHelper& site, const char* kind, const char* message,
                                             const char* stackTrace);
    static std::atomic<ScriptExceptionCallback> scriptExceptionCallback;
    // Run once before other threads are suspended for a crash report.
    static std::atomic<void (*)()> preSuspendHook;
};

namespace OV {

// Formats with printf rules into a 32,768-byte buffer (longer text is cut)
// and raises the fatal error.
[[noreturn]] void criticalErrorFormat(const ErrorMessageHelper& site, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The fatal assertion: "FATAL ERROR: \"<condition>\"\n<file>(<line>)<function>\n",
// raised as a fatal error.
[[noreturn]] void fatalAssertion(const ErrorMessageHelper& site, const char* condition);

} // namespace OV

#define OV_DETAIL_ERROR_SITE(var, macro)              \
    OV_DETAIL_FUNCTION_NAME(var##Function);           \
    static constexpr ErrorMessageHelper var           \
    {                                                 \
        macro, var##Function.text, __FILE__, __LINE__ \
    }

// printf form; does not return.
#define CRITICAL_MSG(...)                                    \
    do {                                                     \
        OV_DETAIL_ERROR_SITE(ovErrorSite, "CRITICAL_MSG");   \
        ::OV::criticalErrorFormat(ovErrorSite, __VA_ARGS__); \
    } while (0)

// A failed condition that ends the process; `condition` is its text.
#define MF_EXIT(condition)                            \
    do {                                              \
        OV_DETAIL_ERROR_SITE(ovErrorSite, "MF_EXIT"); \
        ::OV::fatalAssertion(ovErrorSite, condition); \
    } while (0)

// printf form.
#define ALARM_MSG(...)                                               \
    do {                                                             \
        OV_DETAIL_ERROR_SITE(ovErrorSite, "ALARM_MSG");              \
        ::ErrorMessageHelper::alarmFormat(ovErrorSite, __VA_ARGS__); \
    } while (0)
