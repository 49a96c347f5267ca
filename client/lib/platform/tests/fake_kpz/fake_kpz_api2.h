#pragma once

// A game-center library for tests, built as "kpz_api2": one API instance whose
// answers come from the fields below. The asynchronous token callback is kept
// for the test to call, from any thread.

#include <map>
#include <string>
#include <vector>

#include "kpz_api/kpz_api.h"

struct FakeKpz {
    KPZResult createResult = KPZ_S_OK;
    std::map<uint64_t, KPZResult> prepareResults; // KPZ_S_OK when absent
    std::vector<uint64_t> prepared;
    int32_t loginEnabled = 1;
    KPZResult sessionResult = KPZ_S_OK;
    std::u16string clientRealm = u"eu";
    std::u16string buildType = u"dev";
    std::u16string loginRealm = u"eu";
    std::u16string userName = u"Captain";
    KPZResult loginInfoResult = KPZ_S_OK;
    std::u16string token = u"sync-token";
    uint64_t hoxId = 42;
    KPZResult generateResult = KPZ_S_OK;
    KPZResult rememberResult = KPZ_S_OK;
    KPZResult asyncResult = KPZ_S_OK;
    std::u16string language = u"de";
    KPZResult languageResult = KPZ_S_OK;
    // What the client did.
    IKPZAuthTokenCallback* callback = nullptr;
    KPZAuthToken stored{};
    int stores = 0;
    int cancels = 0;
    int releases = 0;

    void reset() { *this = FakeKpz(); }
};

extern "C" FakeKpz* fakeKpz();
