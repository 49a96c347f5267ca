#include "cstdmf/assertion_report.h"

#include "cstdmf/error_message.h"

#include <cinttypes>
#include <cstdio>

namespace OV {

void formatAssertionReport(char* buffer, std::size_t size, const char* expression, const char* file, std::uint64_t line,
                           const char* function)
{
    const bool hasFunction = function != nullptr && function[0] != '\0';
    std::snprintf(buffer, size, "ASSERTION FAILED: %s\n%s(%" PRIu64 ")%s%s\n", expression, file, line,
                  hasFunction ? " in " : "", hasFunction ? function : "");
}

void reportAssertion(const char* expression, const char* file, std::uint64_t line, const char* function)
{
    // Static: the report may come when the stack is nearly spent, and only
    // the first fatal error gets past criticalMessage anyway.
    static char text[AssertionReportSize];
    formatAssertionReport(text, sizeof(text), expression, file, line, function);
    OV_DETAIL_ERROR_SITE(site, "CRITICAL_MSG");
    ErrorMessageHelper::criticalMessage(site, text);
}

} // namespace OV
