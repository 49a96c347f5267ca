#include "winerror/win_error.h"

#include <locale.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <shared_mutex>

namespace WinError {

namespace {

struct ErrnoName {
    int errnoValue;
    uint32_t winError;
};

// By name. Where several errno values share a Windows number, the first one
// listed is the one whose text the number reads as.
constexpr ErrnoName kErrnoNames[] = {
    {ENOENT, kFileNotFound},
    {ENOTDIR, kPathNotFound},
    {EMFILE, kTooManyOpenFiles},
    {ENFILE, kTooManyOpenFiles},
    {EACCES, kAccessDenied},
    {EPERM, kAccessDenied},
    {EBADF, kInvalidHandle},
    {ENOMEM, kNotEnoughMemory},
    {ENOSYS, kNotSupported},
    {EOPNOTSUPP, kNotSupported},
    {EEXIST, kAlreadyExists},
    {EINVAL, kInvalidParameter},
    {EPIPE, kBrokenPipe},
    {ECONNRESET, kBrokenPipe},
    {ENOSPC, kDiskFull},
    {EDQUOT, kDiskFull},
    {EBUSY, kBusy},
    {ENAMETOOLONG, kFilenameExcedRange},
    {ECANCELED, kCancelled},
    {ECONNREFUSED, kConnectionRefused},
    {ETIMEDOUT, kTimeout},
};

thread_local uint32_t threadLastError = 0;

std::shared_mutex sourceMutex;
MessageSource customSource;

std::string libcMessage(uint32_t code)
{
    const int e = toErrno(code);
    if (e == 0) {
        return {};
    }
    // The "C" locale gives the English texts whatever the user's locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return cLocale ? strerror_l(e, cLocale) : std::string{};
}

} // namespace

uint32_t fromErrno(int errnoValue)
{
    for (const ErrnoName& n : kErrnoNames) {
        if (n.errnoValue == errnoValue) {
            return n.winError;
        }
    }
    return errnoValue == 0 ? kSuccess : kGenFailure;
}

int toErrno(uint32_t winError)
{
    for (const ErrnoName& n : kErrnoNames) {
        if (n.winError == winError) {
            return n.errnoValue;
        }
    }
    return 0;
}

int32_t hresultFromWin32(uint32_t winError)
{
    const auto e = static_cast<int32_t>(winError);
    return e <= 0 ? e : static_cast<int32_t>(0x80070000u | (winError & 0xFFFFu));
}

std::string message(uint32_t code)
{
    if ((code & 0xFFFF0000u) == 0x80070000u) {
        code &= 0xFFFFu;
    }
    {
        std::shared_lock lock(sourceMutex);
        if (customSource) {
            return customSource(code);
        }
    }
    return libcMessage(code);
}

uint32_t lastError()
{
    return threadLastError;
}

void setLastError(uint32_t winError)
{
    threadLastError = winError;
}

void setMessageSource(MessageSource source)
{
    std::unique_lock lock(sourceMutex);
    customSource = std::move(source);
}

} // namespace WinError
