#pragma once

// A store bridge for tests, built as the library "Stelmar": it records every
// call as a line, answers from its fields, and delivers queued answers only
// from inside UWP_Update and UWP_UpdateIAPStore, as the real bridge does.

#include <functional>
#include <string>
#include <vector>

#include "platform/zuwinstore/stelmar_api.h"

struct FakeStelmar {
    std::vector<std::string> calls;
    // Answers.
    int32_t fetchResult = 0;
    uint32_t purchaseResult = 0;
    uint32_t receiptResult = 0;
    uint32_t fulfillLockedResult = 0;
    uint32_t idKeyResult = 0;
    int32_t fulfillAllResult = 0;
    int32_t lastStoreError = 0;
    bool loggedIn = false;
    std::u16string region = u"US";
    // The callbacks the client handed over.
    UwpTokenResponseCallback token = nullptr;
    UwpLogoutResponseCallback logout = nullptr;
    UwpProductsFetchedCallback products = nullptr;
    UwpPurchaseCallback purchase = nullptr;
    UwpReceiptCallback receipt = nullptr;
    UwpIdKeyCallback idKey = nullptr;
    UwpMatchUsersCallback matchUsers = nullptr;
    // Answers waiting for the next pump; `delivering` names the pump.
    std::vector<std::function<void()>> pending;
    std::string delivering;
    std::vector<std::string> deliveredFrom;

    void reset() { *this = FakeStelmar(); }
    int count(const std::string& call) const
    {
        int n = 0;
        for (const auto& c : calls) {
            n += c == call;
        }
        return n;
    }
};

extern "C" FakeStelmar* fakeStelmar();
