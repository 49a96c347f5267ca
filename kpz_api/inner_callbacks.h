#pragma once

#include <cstdint>

#include "kpz_api/kpz_api.h"

// The callbacks through which asynchronous results and log texts leave the
// inner layer; the public adapters pass each call on to the caller's own.
class IAuthTokenCallback {
public:
    virtual void onAuthToken(int32_t status, const KPZAuthToken* token, KPZResult result) = 0;

protected:
    ~IAuthTokenCallback() = default;
};

class ILogCallback {
public:
    virtual void onLog(const char16_t* text) = 0;

protected:
    ~ILogCallback() = default;
};

class IPremiumSpectateCallback {
public:
    virtual void onClosed(KPZResult result) = 0;

protected:
    ~IPremiumSpectateCallback() = default;
};
