#include <unistd.h>

#include <cstring>

#include "cstdmf/critical_error_helper.h"
#include "cstdmf/error_message.h"
#include "cstdmf/unattended.h"

namespace CriticalErrorHelper {

// Interim handler: the record is already in the log, so all that is left is
// the last words and the exit. The crash report (report file, dump, notice
// to the user) takes this function's place.
void defaultCriticalHandler(const ErrorMessageHelper&, const char* text)
{
    if (OV::isUnattendedMachine()) {
        writeDebugLog(text);
    } else {
        // No dialog on this platform: the notice goes to standard error.
        [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    }
    ::_exit(criticalExitCode);
}

}  // namespace CriticalErrorHelper
