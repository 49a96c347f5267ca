#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace WinError {

// The Windows error numbers the stand-ins report.
enum : uint32_t {
    kSuccess = 0,
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kInvalidHandle = 6,
    kNotEnoughMemory = 8,
    kGenFailure = 31,
    kNotSupported = 50,
    kFileExists = 80,
    kInvalidParameter = 87,
    kBrokenPipe = 109,
    kDiskFull = 112,
    kBusy = 170,
    kAlreadyExists = 183,
    kFilenameExcedRange = 206,
    kPipeBusy = 231,
    kNoData = 232,
    kMoreData = 234,
    kWaitTimeout = 258,
    kOperationAborted = 995,
    kCancelled = 1223,
    kConnectionRefused = 1225,
    kTimeout = 1460,
    kInvalidState = 5023,
};

// The Windows error number for an errno value.
uint32_t fromErrno(int errnoValue);

// The errno value whose meaning the Windows error number has; 0 for none.
int toErrno(uint32_t winError);

// HRESULT_FROM_WIN32: 0x80070000 | (e & 0xFFFF) for e > 0, e itself otherwise.
int32_t hresultFromWin32(uint32_t winError);

// The system's English text for a Windows error number (or an 0x8007xxxx
// HRESULT), without a trailing line break; "" when the system has none.
std::string message(uint32_t code);

// The calling thread's last Windows error (GetLastError, SetLastError).
uint32_t lastError();
void setLastError(uint32_t winError);

// Replaces the source of message(); an empty function restores the default.
using MessageSource = std::function<std::string(uint32_t)>;
void setMessageSource(MessageSource source);

} // namespace WinError
